// A small modal notice in the program's own window: a message of one or
// more lines (long lines wrapped) and an OK button. Return, Escape and the
// window's close button dismiss it as well.
#pragma once

#include <string>
#include <vector>

#include "GuiDialog.h"

class MapDownloadNotice : public GuiDialog {
 public:
  static constexpr int kWidth = 520;

  MapDownloadNotice(AppWindow* window, int id, int x, int y, int w, int h, SDL_Color bg,
                    const std::string& message);

  void handleEvent(GuiEvent& event) override;

  // The message as it is shown: split at its line breaks and wrapped to
  // the notice's width in the toolkit's font.
  static std::vector<std::string> wrapLines(const std::string& message, int width);
  // The notice's height for a message.
  static int heightFor(const std::string& message);

  std::string message;
};
