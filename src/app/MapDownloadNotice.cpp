/*
 * Lays out a modal notice: the message is split at its line breaks, each paragraph is wrapped word
 * by word to the inner width as measured in the default font, and each line becomes a left-aligned
 * label stacked below the last. An OK button sits in the lower right corner. heightFor wraps the
 * same way at kWidth, so a notice that is kWidth wide and sized by it fits its lines. Return,
 * keypad Enter and Escape accept the notice; every other event goes to GuiDialog.
 */
#include "MapDownloadNotice.h"

#include <algorithm>
#include <sstream>

#include "GuiButton.h"
#include "GuiEngine.h"
#include "GuiLabel.h"
#include "GuiTranslation.h"

namespace {

constexpr int kMargin = 16;
constexpr int kLineHeight = 20;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 26;

int textWidth(const std::string& text) {
  int w = 0, h = 0;
  if (GuiDefaultFont == nullptr || TTF_SizeUTF8(GuiDefaultFont, text.c_str(), &w, &h) != 0) {
    // Without a font, or when measuring fails, each byte counts as 8 pixels.
    return static_cast<int>(text.size()) * 8;
  }
  return w;
}

}  // namespace

std::vector<std::string> MapDownloadNotice::wrapLines(const std::string& message, int width) {
  std::vector<std::string> lines;
  std::istringstream paragraphs(message);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    std::istringstream words(paragraph);
    std::string word, line;
    bool any = false;
    while (words >> word) {
      any = true;
      const std::string longer = line.empty() ? word : line + " " + word;
      // A word moves to a new line only when the line already holds something, so a single word
      // wider than the width stays alone on an overlong line.
      if (!line.empty() && textWidth(longer) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
    }
    // A blank paragraph becomes an empty line, keeping gaps between paragraphs; only the trailing
    // empty lines are dropped below.
    lines.push_back(any ? line : std::string());
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

int MapDownloadNotice::heightFor(const std::string& message) {
  const int lines = static_cast<int>(wrapLines(message, kWidth - 2 * kMargin).size());
  // At least one line is reserved: an empty message gives 16 + 20 + 16 + 26 + 16 = 94 pixels, and
  // three lines give 134.
  return kMargin + std::max(1, lines) * kLineHeight + kMargin + kButtonHeight + kMargin;
}

MapDownloadNotice::MapDownloadNotice(AppWindow* window, int id, int x, int y, int w, int h,
                                     SDL_Color bg, const std::string& text)
    : GuiDialog(window, id, x, y, w, h, bg), message(text) {
  int top = kMargin;
  for (const std::string& line : wrapLines(message, w - 2 * kMargin)) {
    auto* label = addChild(new GuiLabel(this, -1, kMargin, top, w - 2 * kMargin, kLineHeight,
                                        SDL_Color{0, 0, 0, 255}, line, GuiDefaultFont,
                                        GuiLabel::kLeftAligned));
    label->name = "message";
    top += kLineHeight;
  }
  auto* ok = addChild(new GuiButton(this, GUI_ID_MODAL_OK, w - kMargin - kButtonWidth,
                                    h - kMargin - kButtonHeight, kButtonWidth, kButtonHeight,
                                    SDL_Color{220, 220, 220, 255}, GuiTr("OK"), GuiDefaultFont, 0));
  ok->name = "ok";
}

void MapDownloadNotice::handleEvent(GuiEvent& event) {
  if (event.type == GE_RawSDL && event.raw && event.raw->type == SDL_KEYDOWN) {
    const SDL_Keycode key = event.raw->key.keysym.sym;
    // These keys are accepted before the base dialog sees them.
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) {
      onAccept();
      return;
    }
  }
  GuiDialog::handleEvent(event);
}
