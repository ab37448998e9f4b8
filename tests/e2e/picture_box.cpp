// Reads what a window of the virtual X display shows and prints its size and the box of the
// pixels that differ from its top-left pixel (the border colour around the picture):
// "width height left top boxwidth boxheight", or "width height none" when every pixel is the
// border's. Usage: e2e_picture_box WINDOW [PNG]: with PNG, the window's picture is also written
// there, for a person to look at.
// The test support header comes first: the X headers define None and other plain names
// that it uses.
#include "tests/support/video_image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 3;
  const Window window = Window(std::strtoul(argv[1], nullptr, 0));
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 4;
  const int width = attributes.width, height = attributes.height;
  XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return 5;
  const unsigned long border = XGetPixel(image, 0, 0);
  int left = width, top = height, right = -1, bottom = -1;
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      const unsigned long pixel = XGetPixel(image, x, y);
      uint8_t* out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      out[0] = uint8_t(pixel >> 16), out[1] = uint8_t(pixel >> 8), out[2] = uint8_t(pixel);
      if (pixel == border) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  if (argc > 2) WriteRgbPng(argv[2], uint32_t(width), uint32_t(height), rgb);
  if (right < 0)
    std::printf("%d %d none\n", width, height);
  else
    std::printf("%d %d %d %d %d %d\n", width, height, left, top, right - left + 1, bottom - top + 1);
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
