// GuiCheckBox: input, value text and drawing.
#include "GuiCheckBox.h"

#include <cstdio>

GuiCheckBox::GuiCheckBox(GuiObject* parent_, int id_, int x_, int y_, int w_, int h_,
                         SDL_Color bg, std::string text_, TTF_Font* font_, int flags_)
    : GuiButton(parent_, id_, x_, y_, w_, h_, bg, std::move(text_), font_, flags_ | kToggle) {}

void GuiCheckBox::handleEvent(GuiEvent& event) {
  // A press of any mouse button flips the box; releases and keys do nothing, and no command is
  // raised.
  if (!event.raw || event.raw->type != SDL_MOUSEBUTTONDOWN) return;
  std::fputs("BUTTON DOWN\n", stdout);
  std::fflush(stdout);
  pressed = !pressed;
  invalidate();
  notifyToggleListeners();
}

bool GuiCheckBox::getValueText(std::string& out) const { return getPressedValue(out); }
bool GuiCheckBox::setValueText(const std::string& value) { return setPressedValue(value); }

void GuiCheckBox::render(SDL_Renderer* renderer) {
  if (!renderer) return;
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  // Fixed 16-pixel box whatever w and h are: white inside, two-pixel black frame.
  const SDL_Rect inside{x + 2, y + 2, 12, 12};
  SDL_RenderFillRect(renderer, &inside);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  const SDL_Rect outer{x, y, 16, 16};
  const SDL_Rect inner{x + 1, y + 1, 14, 14};
  SDL_RenderDrawRect(renderer, &outer);
  SDL_RenderDrawRect(renderer, &inner);
  if (pressed) {
    // Three diagonals shifted by k make each arm three pixels thick; k = 0 runs (1,0)-(14,13).
    for (int k = 0; k < 3; ++k) {
      SDL_RenderDrawLine(renderer, x + 1, y + k, x + 14, y + 13 + k);
      SDL_RenderDrawLine(renderer, x + 1, y + 15 - k, x + 14, y + 2 - k);
    }
  }
  // Text top-aligned, not centred.
  drawText(renderer, x + kTextOffset, y, false);
}
