// AppWindow: one top-level SDL window of the program, owned by the engine.
#pragma once

#include <SDL.h>
#include <cairo.h>

#include <string>

class GuiWindow;
class GuiEngine;

struct AppWindow {
  Uint32 id = 0;                     // SDL window id; key of the engine's registry
  SDL_Window* window = nullptr;      // owned
  SDL_Renderer* renderer = nullptr;  // owned; logical size w x h
  GuiWindow* main_window = nullptr;  // root object; owned
  GuiEngine* gui_engine = nullptr;
  int w = 0, h = 0;                  // content size in pixels
  std::string title;
  SDL_Color background{20, 20, 20, 255};
  // A window-sized cairo drawing surface kept at the window's size for the
  // application; the toolkit itself draws nothing into it.
  unsigned char* pixels = nullptr;
  cairo_surface_t* csurface = nullptr;
  cairo_t* cr = nullptr;
  SDL_Surface* sdl_surface = nullptr;  // optional; released with the window
  SDL_Texture* texture = nullptr;      // optional; released with the window
};
