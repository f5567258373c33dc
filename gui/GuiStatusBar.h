// GuiStatusBar: a strip along the window's bottom edge, divided into text
// fields of fixed or flexible width.
//
// Fields with a negative width share what the fixed fields leave of the
// bar's width (the last flexible field takes the remainder). The window
// docks the bar to its bottom edge and lays it out again on every resize.
// The bar ignores input.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "GuiObject.h"
#include "GuiRoles.h"
#include "GuiTextTexture.h"

class GuiStatusBar : public GuiObject, public IBottomDocked {
 public:
  struct Field {
    std::string text;
    int width = -1;       // negative: flexible
    int x = 0;            // offset from the bar's left edge (computed)
    int actualWidth = 0;  // computed
  };

  GuiStatusBar(GuiObject* parent, int id, SDL_Color color, TTF_Font* font);
  ~GuiStatusBar() override;

  std::vector<Field> fields;
  TTF_Font* font;
  SDL_Color color;  // background

  // Ignored for an index at or beyond the field count.
  void setText(const std::string& text, size_t index);
  // The field's text; an empty text for a bad index.
  const std::string& getText(size_t index) const;
  // Appends flexible empty fields or drops fields from the end.
  void setFieldCount(size_t n);
  // One field per width (negative: flexible); all texts are emptied.
  void setFieldWidths(const std::vector<int>& widths);

  void refreshLayout() override;
  void render(SDL_Renderer* renderer) override;
  void handleEvent(GuiEvent& event) override;
  bool wantsRenderCache() const override { return true; }
  const char* className() const override { return "GuiStatusBar"; }

 private:
  // The fields' texts, one per field, each drawn once per change.
  std::vector<GuiTextTexture> mFieldTexts;
};
