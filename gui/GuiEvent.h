// GuiEvent: what a window delivers to an object, either a raw SDL event or a
// command that a widget raised.
#pragma once

#include "GuiTypes.h"

class GuiObject;

struct GuiCommandPayload {
  int cmd_id = 0;        // GUI_CMD_...
  int source_id = 0;     // id of the raising widget (modal result for GUI_CMD_MODAL_CLOSED)
  gui_param param = 0;   // free value
  GuiObject* source = nullptr;  // the raising widget, or its window
};

// Built on the stack by the sender and passed by reference; receivers may
// change it (the window writes x, y, mEventObject and mId before each
// delivery). Nothing keeps one after the call.
struct GuiEvent {
  int type = GE_RawSDL;
  Uint32 window_id = 0;          // 0: routed to the active window without an id of its own
  GuiCommandPayload cmd;         // meaningful for GE_Command only
  const SDL_Event* raw = nullptr;  // null for commands
  int x = 0, y = 0;              // pointer position relative to the receiver
  GuiObject* mEventObject = nullptr;  // receiver, once delivered
  int mId = -1;                  // receiver's id, once delivered
};
