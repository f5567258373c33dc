// GuiLabel: one line of text, centred or left-aligned, optionally shortened
// from the left like a file path ("…/track.gpx") when it does not fit.
#pragma once

#include <SDL_ttf.h>

#include <string>

#include "GuiObject.h"
#include "GuiTextTexture.h"

class GuiLabel : public GuiObject {
 public:
  // Bits of `flags`.
  static constexpr int kLeftAligned = 1;
  static constexpr int kPathEllipsis = 2;

  GuiLabel(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color bg, std::string text,
           TTF_Font* font, int flags);

  std::string text;
  TTF_Font* font;  // not owned
  int flags;
  // The colour the text is drawn in (the background is never drawn).
  SDL_Color textColor{0, 0, 0, 255};
  // With the path ellipsis, this many leading bytes are always shown and
  // only the rest is shortened ("Not found: …/dir/file" keeps its message).
  size_t ellipsisStart = 0;
  // The shortened text of the last (text, width, start) triple.
  std::string cachedSource;
  std::string displayCache;
  int cachedWidth = -1;
  size_t cachedStart = 0;

  // The text as drawn: shortened from the left with the path-ellipsis flag.
  std::string displayText();

  // The full text, never the shortened one.
  bool getValueText(std::string& out) const override;
  bool setValueText(const std::string& value) override;
  void handleEvent(GuiEvent& event) override;
  void render(SDL_Renderer* renderer) override;
  const char* className() const override { return "GuiLabel"; }

 private:
  GuiTextTexture mShown;  // the display text, drawn once per change
};
