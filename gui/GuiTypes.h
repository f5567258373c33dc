// GuiTypes: the toolkit's small value types, event kinds and command ids.
//
// Colours are SDL_Color, rectangles SDL_Rect in window pixels (right and
// bottom edges exclusive), times SDL millisecond ticks (Uint32).
#pragma once

#include <SDL.h>

#include <cstdint>

// The free parameter of a command (a toggle state, a selected item id...).
using gui_param = intptr_t;

enum GuiEventType : unsigned {
  GE_RawSDL = 0,   // the event wraps an SDL event
  GE_Command = 1,  // the event carries a command raised by a widget
};

// Command ids carried in GuiCommandPayload::cmd_id.
enum {
  GUI_CMD_BUTTON = 1000,
  GUI_CMD_MENU = 1001,
  GUI_CMD_IMAGE_PANEL = 1002,
  GUI_CMD_COMBOBOX_CHANGED = 1003,
  GUI_CMD_SLIDER_CHANGED = 1004,  // reserved; no widget raises it
  GUI_CMD_TREE_SELECTION_CHANGED = 1016,
  GUI_CMD_TREE_EXPANSION_CHANGED = 1017,
  GUI_CMD_MODAL_CLOSED = 9999,  // source_id carries the dialog's result id
};

// Result ids of modal dialogs.
enum {
  GUI_ID_MODAL_CANCEL = 0,
  GUI_ID_MODAL_OK = 1,
  GUI_ID_MODAL_YES = 2,
  GUI_ID_MODAL_NO = 3,
};

// True when (px, py) lies inside r (right and bottom edges excluded).
inline bool GuiRectContains(const SDL_Rect& r, int px, int py) {
  return px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
}
