// Pictures for the video tests: PNG files (8-bit, stored deflate blocks) of LcdBuffer and of
// the headless framebuffer, and golden-image comparison with an actual and a difference
// image written next to the test programs on a mismatch.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A picture of palette indices (or grey levels), row-major.
struct IndexedImage {
  uint32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;   // Width * Height
  std::vector<uint8_t> Palette;  // 3 bytes per entry, red green blue
};

// LcdBuffer as an image whose pixel values are the LcdBuffer values, with the default display
// colours as palette (entries 0..15).
IndexedImage LcdImage();
// The headless framebuffer of an 8-bit (or 4-bit) mode with the host palette.
IndexedImage FramebufferImage();

// Writes an indexed PNG, each pixel enlarged to scale x scale. False on a write failure.
bool WritePng(const std::string& path, const IndexedImage& image, uint32_t scale = 1);
// Writes an RGB PNG (3 bytes per pixel, row-major).
bool WriteRgbPng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb,
                 uint32_t scale = 1);
// Reads an indexed PNG written by WritePng at scale 1. False with a reason in error otherwise.
bool ReadPng(const std::string& path, IndexedImage& image, std::string& error);

// Where mismatching and new pictures go: a folder beside the running test program.
std::string ImageOutputDir();

// Compares the image with tests/data/<name>.png pixel for pixel. On a mismatch or a missing
// golden, writes <name>.actual.png, <name>.actual-x4.png and <name>.diff-x4.png (differences
// red) to ImageOutputDir() and fails.
::testing::AssertionResult MatchesGolden(const IndexedImage& image, const std::string& name);

// Decodes the pixel data of a PCX screenshot into LcdBuffer's layout; false when a line does
// not hold exactly 160 values or the data does not end at the palette mark.
bool DecodePcx(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels);
