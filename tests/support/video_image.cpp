/*
 * Builds and reads PNG pictures for golden-image tests. Writing packs 8-bit rows, with a zero
 * filter byte each and scaled up if asked, into stored deflate blocks inside a zlib stream, and
 * wraps them in CRC-checked chunks. Reading accepts only that form: 8-bit indexed, uncompressed,
 * unfiltered, non-interlaced. MatchesGolden compares pixel indices with a golden file and on
 * failure writes the actual picture and a red-marked difference picture into an images directory
 * beside the executable.
 */
#include "tests/support/video_image.h"

#include <cstdio>
#include <filesystem>

#include "host/headless.h"
#include "video/present.h"
#include "video/render.h"

namespace {

// Reflected CRC-32 with polynomial 0xEDB88320, as PNG uses; the inversion at both ends lets a
// previous result be passed in to continue. 0u - (crc & 1) is all ones when the low bit is set and
// zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; i++) {
    crc ^= data[i];
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t GetBig32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(out, uint32_t(data.size()));
  // The chunk CRC covers the type and data but not the length, so start is taken after the length
  // is written.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  // 0x78 0x01 is a zlib header for deflate with a 32 KB window whose two bytes divide by 31 as the
  // format requires.
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t position = 0;
  // A stored block holds at most 65535 bytes: 70000 bytes become a non-final block of 65535 and a
  // final one of 4465. The do-while still writes one final empty block for empty input.
  do {
    const size_t length = raw.size() - position < 65535 ? raw.size() - position : 65535;
    const bool last = position + length == raw.size();
    // Header byte 1 sets the final-block bit with block type 0 (stored); LEN and its complement
    // NLEN follow, low byte first.
    out.push_back(last ? 1 : 0);
    out.push_back(uint8_t(length));
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(~length));
    out.push_back(uint8_t(~length >> 8));
    out.insert(out.end(), raw.begin() + long(position), raw.begin() + long(position + length));
    position += length;
  } while (position < raw.size());
  // Adler-32 of the raw bytes, modulo 65521, closes the stream in big-endian order.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(out, b << 16 | a);
  return out;
}

bool WritePngFile(const std::string& path, uint32_t width, uint32_t height, uint8_t colorType,
                  const std::vector<uint8_t>& palette, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, width);
  PutBig32(header, height);
  // Bit depth 8, the colour type, then compression, filter and interlace methods all 0.
  header.insert(header.end(), {8, colorType, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  // Only indexed pictures (type 3) get a palette chunk.
  if (colorType == 3) PutChunk(png, "PLTE", palette);
  PutChunk(png, "IDAT", StoredZlib(rows));
  PutChunk(png, "IEND", {});
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose is checked as well as fwrite, because buffered data may fail to reach the file only
  // when it is closed.
  return std::fclose(file) == 0 && ok;
}

// Rows with their filter byte (0, none), each pixel repeated scale times in both directions.
std::vector<uint8_t> ScaledRows(uint32_t width, uint32_t height, uint32_t bytesPerPixel, const uint8_t* pixels,
                                uint32_t scale) {
  std::vector<uint8_t> rows;
  // Each source row is emitted scale times: width 2, one byte per pixel, scale 4 gives four rows
  // of 1 + 8 bytes. Scale 0 gives no rows.
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t sy = 0; sy < scale; sy++) {
      rows.push_back(0);
      for (uint32_t x = 0; x < width; x++)
        for (uint32_t sx = 0; sx < scale; sx++)
          rows.insert(rows.end(), pixels + (size_t(y) * width + x) * bytesPerPixel,
                      pixels + (size_t(y) * width + x + 1) * bytesPerPixel);
    }
  return rows;
}

std::vector<uint8_t> ColorsOf(const IndexedImage& image) {
  std::vector<uint8_t> rgb;
  for (uint8_t v : image.Pixels) {
    // An index without a full three-byte palette entry becomes 255,0,255.
    if (size_t(v) * 3 + 2 < image.Palette.size())
      rgb.insert(rgb.end(), image.Palette.begin() + v * 3, image.Palette.begin() + v * 3 + 3);
    else
      rgb.insert(rgb.end(), {255, 0, 255});
  }
  return rgb;
}

}  // namespace

IndexedImage LcdImage() {
  IndexedImage image;
  image.Width = LcdWidth;
  image.Height = LcdHeight;
  for (uint32_t y = 0; y < LcdHeight; y++)
    for (uint32_t x = 0; x < LcdWidth; x++) image.Pixels.push_back(LcdPixel(x, y));
  // Indices 0 to 3 form a white-to-black ramp, 14 and 15 get their own values, and the rest are
  // black.
  const uint32_t colors[16] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x000000, 0x303030};
  for (uint32_t color : colors) image.Palette.insert(image.Palette.end(), {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)});
  return image;
}

IndexedImage FramebufferImage() {
  IndexedImage image;
  image.Width = Headless.Width;
  image.Height = Headless.Height;
  image.Pixels = Headless.Framebuffer;
  // Pads with index 0, or cuts, when the framebuffer does not hold exactly Width times Height
  // bytes.
  image.Pixels.resize(size_t(image.Width) * image.Height);
  for (const auto& entry : Headless.Palette) image.Palette.insert(image.Palette.end(), entry, entry + 3);
  return image;
}

bool WritePng(const std::string& path, const IndexedImage& image, uint32_t scale) {
  return WritePngFile(path, image.Width * scale, image.Height * scale, 3, image.Palette,
                      ScaledRows(image.Width, image.Height, 1, image.Pixels.data(), scale));
}

bool WriteRgbPng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb,
                 uint32_t scale) {
  return WritePngFile(path, width * scale, height * scale, 2, {}, ScaledRows(width, height, 3, rgb.data(), scale));
}

bool ReadPng(const std::string& path, IndexedImage& image, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) data.insert(data.end(), chunk, chunk + got);
  std::fclose(file);
  // Only bytes 1 to 3 of the signature are checked.
  if (data.size() < 8 || data[1] != 'P' || data[2] != 'N' || data[3] != 'G') {
    error = "not a PNG file";
    return false;
  }
  std::vector<uint8_t> zlib;
  image = IndexedImage();
  // Each chunk has 12 bytes around its data: length, type and CRC. CRCs are not checked, a
  // truncated chunk ends the scan, and unknown chunk types are skipped. Multiple IDAT chunks are
  // joined.
  for (size_t p = 8; p + 12 <= data.size();) {
    const uint32_t length = GetBig32(&data[p]);
    if (p + 12 + size_t(length) > data.size()) break;
    const std::string type(data.begin() + long(p + 4), data.begin() + long(p + 8));
    const uint8_t* body = &data[p + 8];
    if (type == "IHDR") {
      image.Width = GetBig32(body);
      image.Height = GetBig32(body + 4);
      // body[8] is the bit depth, body[9] the colour type and body[12] the interlace method.
      if (body[8] != 8 || body[9] != 3 || body[12] != 0) {
        error = "only 8-bit indexed, non-interlaced pictures are read";
        return false;
      }
    } else if (type == "PLTE") {
      image.Palette.assign(body, body + length);
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), body, body + length);
    }
    p += 12 + length;
  }
  std::vector<uint8_t> raw;
  // Skips the two zlib header bytes and reads block headers as whole bytes, which holds only for
  // stored blocks as StoredZlib writes them; NLEN and the Adler-32 tail are not checked.
  for (size_t p = 2; p < zlib.size();) {
    const uint8_t blockHeader = zlib[p];
    if ((blockHeader >> 1 & 3) != 0 || p + 5 > zlib.size()) {
      error = "only stored deflate blocks are read";
      return false;
    }
    const size_t length = zlib[p + 1] | size_t(zlib[p + 2]) << 8;
    if (p + 5 + length > zlib.size()) break;
    raw.insert(raw.end(), zlib.begin() + long(p + 5), zlib.begin() + long(p + 5 + length));
    p += 5 + length;
    if (blockHeader & 1) break;
  }
  // Every row carries one filter byte: a 160x144 picture needs 161 * 144 = 23184 bytes.
  if (raw.size() != size_t(image.Width + 1) * image.Height) {
    error = "picture data of the wrong size";
    return false;
  }
  for (uint32_t y = 0; y < image.Height; y++) {
    const uint8_t* row = &raw[size_t(y) * (image.Width + 1)];
    if (row[0] != 0) {
      error = "only unfiltered rows are read";
      return false;
    }
    image.Pixels.insert(image.Pixels.end(), row + 1, row + 1 + image.Width);
  }
  return true;
}

std::string ImageOutputDir() {
  std::error_code ignored;
  // /proc/self/exe exists on Linux; when it cannot be read the system temporary directory is used
  // instead. Creation errors are ignored, so later writes there may fail quietly.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ignored);
  std::filesystem::path dir = (exe.empty() ? std::filesystem::temp_directory_path() : exe.parent_path()) / "images";
  std::filesystem::create_directories(dir, ignored);
  return dir.string();
}

::testing::AssertionResult MatchesGolden(const IndexedImage& image, const std::string& name) {
  const std::string goldenPath = std::string(LUMO_TEST_DATA) + "/" + name + ".png";
  const std::string out = ImageOutputDir() + "/" + name;
  IndexedImage golden;
  std::string error;
  const bool haveGolden = ReadPng(goldenPath, golden, error);
  // Only sizes and pixel indices are compared, not palettes, so recoloured palettes still match.
  if (haveGolden && golden.Width == image.Width && golden.Height == image.Height && golden.Pixels == image.Pixels)
    return ::testing::AssertionSuccess();
  WritePng(out + ".actual.png", image);
  WritePng(out + ".actual-x4.png", image, 4);
  // With no readable golden file the message says how to accept the actual picture as the new
  // golden.
  if (!haveGolden)
    return ::testing::AssertionFailure() << "no golden image " << goldenPath << " (" << error
                                         << "); look at " << out << ".actual-x4.png and copy " << out
                                         << ".actual.png there if it is right";
  uint32_t differing = 0;
  std::vector<uint8_t> diff;
  // A difference picture is made only when sizes match; otherwise the message reports 0 differing
  // pixels and only the sizes tell the difference.
  if (golden.Width == image.Width && golden.Height == image.Height) {
    std::vector<uint8_t> expectedRgb = ColorsOf(golden);
    for (size_t i = 0; i < image.Pixels.size(); i++) {
      if (image.Pixels[i] != golden.Pixels[i]) {
        differing++;
        diff.insert(diff.end(), {255, 0, 0});
      } else {  // unchanged pixels faded
        // Maps each expected channel from 0-255 into 160-255: black becomes 160 and white stays
        // 255, so the red marks stand out.
        for (int c = 0; c < 3; c++) diff.push_back(uint8_t(160 + expectedRgb[i * 3 + c] * 95 / 255));
      }
    }
    WriteRgbPng(out + ".diff-x4.png", image.Width, image.Height, diff, 4);
  }
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ from " << goldenPath
                                       << " (size " << golden.Width << "x" << golden.Height << " vs " << image.Width
                                       << "x" << image.Height << "); see " << out << ".actual-x4.png and "
                                       << out << ".diff-x4.png";
}

bool DecodePcx(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels) {
  // 0xEE marks pixels not yet written; all are overwritten when decoding succeeds.
  pixels.assign(LcdWidth * LcdHeight, 0xEE);
  // Pixel data starts after the 128-byte PCX header.
  size_t p = 128;
  for (uint32_t y = 0; y < LcdHeight; y++) {
    uint32_t x = 0;
    while (x < LcdWidth) {  // a run that crossed into the next line would overfill this one
      if (p >= file.size()) return false;
      uint32_t count = 1;
      uint8_t value = file[p++];
      // A byte above 0xC0 is a run count (value - 0xC0) followed by the pixel value; lower bytes
      // are single pixels.
      if (value > 0xC0) {
        count = value - 0xC0u;
        if (p >= file.size()) return false;
        value = file[p++];
      }
      if (x + count > LcdWidth) return false;
      // Pixels are stored column by column: x times LcdHeight plus y, not row by row.
      for (uint32_t i = 0; i < count; i++) pixels[(x + i) * LcdHeight + y] = value;
      x += count;
    }
  }
  // After the pixels exactly 769 bytes must remain: the 0x0C marker and a 768-byte, 256-entry RGB
  // palette, as 8-bit PCX files end.
  return p + 769 == file.size() && file[p] == 0x0C;
}
