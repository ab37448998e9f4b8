// Screenshots as PNG files, and where the function keys' screenshots go.
#include <png.h>

#include "host/host.h"
#include "video/present.h"
#include "video/render.h"
#include "video/screenshot.h"

// Encodes LcdBuffer as a PNG in memory through libpng, with write callbacks that append to a
// vector, then gives the bytes to the host to write. TakeScreenshot picks this path or the PCX
// writer from Screenshots, and builds the name from the folder.
ScreenshotSettings Screenshots;

namespace {

// libpng calls this with the vector given to png_set_write_fn as its io pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  file->insert(file->end(), data, data + length);
}

void NoFlush(png_structp) {}

}  // namespace

bool EncodeScreenshotPng(std::vector<uint8_t>& file) {
  file.clear();
  // One RGB row, three bytes per pixel, refilled for each line.
  uint8_t row[LcdWidth * 3];
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng jumps back here on any later error, and the structs are freed before returning false.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, AppendBytes, NoFlush);
  png_set_IHDR(png, info, LcdWidth, LcdHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < LcdHeight; y++) {
    for (uint32_t x = 0; x < LcdWidth; x++) {
      const uint8_t shade = LcdPixel(x, y);
      // Shades above 3, such as undrawn pixels, become black.
      const uint32_t color = shade < 4 ? Screen.DisplayColors32[shade] : 0;
      row[x * 3] = uint8_t(color >> 16), row[x * 3 + 1] = uint8_t(color >> 8), row[x * 3 + 2] = uint8_t(color);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteScreenshotPng(const std::string& fileName) {
  std::vector<uint8_t> file;
  return EncodeScreenshotPng(file) && HostWriteFile(fileName, file.data(), file.size());
}

bool TakeScreenshot(const std::string& pcxName) {
  // With Folder "pics/" and Png 1, "shot.pcx" becomes "pics/shot.png".
  if (Screenshots.Png == 0 && Screenshots.Folder.empty()) return WriteScreenshot(pcxName);
  std::string name = Screenshots.Folder + pcxName;
  if (Screenshots.Png == 0) return WriteScreenshot(name);
  const std::string pcx = ".pcx";
  // Only a trailing ".pcx" is swapped; other names are written unchanged.
  if (name.size() >= pcx.size() && name.compare(name.size() - pcx.size(), pcx.size(), pcx) == 0)
    name.replace(name.size() - pcx.size(), pcx.size(), ".png");
  return WriteScreenshotPng(name);
}
