// Run in the ThreadSanitizer build with the project's suppressions: a race
// on our own memory that cairo reads (a text handed to cairo_show_text
// while another thread changes it) must still be reported. The suppressions
// may hide cairo's races on its own objects, never ours that cairo touches.
// The test passes when ThreadSanitizer reports the race.
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main() {
  static char text[64];
  std::strcpy(text, "Hauptstrasse");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
  cairo_t* cr = cairo_create(surface);
  std::thread drawer([cr] {
    cairo_move_to(cr, 5, 25);
    cairo_show_text(cr, text);
  });
  std::thread writer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    text[0] = 'h';  // no lock, no ordering with the drawing
  });
  drawer.join();
  writer.join();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  std::puts("the drawing ended");
  return 0;
}
