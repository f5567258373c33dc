// Reading pixels of cairo image surfaces in tests.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace testing_cairo {

struct Rgba {
  int r, g, b, a;  // 0..255, not premultiplied
};

// Flushes first so drawing still pending on the surface reaches memory. It then reads the 32-bit
// word at byte offset y * stride + x * 4 in native order, giving alpha, red, green and blue from
// the high byte down. Partly transparent colours are divided back out of premultiplied form:
// 0x80404040 gives a = 128 and r = 64 * 255 / 128 = 127.
inline Rgba pixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint32_t argb = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  Rgba c{static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
         static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24)};
  if (c.a > 0 && c.a < 255) {
    c.r = c.r * 255 / c.a;
    c.g = c.g * 255 / c.a;
    c.b = c.b * 255 / c.a;
  }
  return c;
}

// Alpha is ignored, and each channel may differ by up to `tolerance` inclusive.
inline bool near(const Rgba& c, int r, int g, int b, int tolerance = 12) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
         std::abs(c.b - b) <= tolerance;
}

inline std::string describe(const Rgba& c) {
  return "rgba(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
         ", " + std::to_string(c.a) + ")";
}

// A white ARGB32 canvas with its context.
struct Canvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  // Painted white at once, so pixels nothing draws over read as rgba(255, 255, 255, 255).
  Canvas(int width, int height) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Copies are deleted because each copy's destructor would destroy the same context and surface
  // again.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  Rgba at(int x, int y) const { return pixel(surface, x, y); }
  void save(const std::string& path) const { cairo_surface_write_to_png(surface, path.c_str()); }
};

}  // namespace testing_cairo
