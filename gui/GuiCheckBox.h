// GuiCheckBox: a toggle button drawn as a 16-pixel box with a cross, its
// text to the right. Every press flips it and calls the toggle listeners;
// it raises no command.
#pragma once

#include "GuiButton.h"

class GuiCheckBox : public GuiButton {
 public:
  // Where the text starts, right of the box's left edge.
  static constexpr int kTextOffset = 25;

  // Always in toggle mode, whatever `flags` says.
  GuiCheckBox(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color bg,
              std::string text, TTF_Font* font, int flags);

  void handleEvent(GuiEvent& event) override;
  void render(SDL_Renderer* renderer) override;
  bool getValueText(std::string& out) const override;
  bool setValueText(const std::string& value) override;
  const char* className() const override { return "GuiCheckBox"; }
};
