// GuiButton: push button, toggle button and auto-repeating button, and
// GuiButtonGroup, radio behaviour over toggle buttons.
//
// A push button raises GUI_CMD_BUTTON through its window when it is
// released over itself; with the auto-repeat flag it raises the command
// repeatedly while held (from update, once per frame) and then not again on
// release. A toggle button flips on every press and reports the new state
// to its toggle listeners only. The button draws a black frame with either a
// bevel (background alpha 0, the default) or a flat fill in its background
// colour, and its text centred in black.
#pragma once

#include <SDL_ttf.h>

#include <functional>
#include <string>
#include <vector>

#include "GuiObject.h"
#include "GuiTextTexture.h"

class GuiButton : public GuiObject {
 public:
  // Bits of `flags`.
  static constexpr int kToggle = 1;      // switch on and off on each press
  static constexpr int kAutoRepeat = 2;  // repeat the command while held (push mode only)
  // Hold time before the first repeat and the time between repeats.
  static constexpr Uint32 kRepeatDelay = 400;
  static constexpr Uint32 kRepeatInterval = 60;

  using ToggleListener = std::function<void(GuiButton*, bool)>;

  GuiButton(GuiObject* parent, int id, int x, int y, int w, int h, SDL_Color bg,
            std::string text, TTF_Font* font, int flags);

  std::string text;      // UTF-8, drawn centred
  bool pressed = false;  // held down (push mode) or switched on (toggle mode)
  int flags;
  TTF_Font* font;        // not owned
  Uint32 repeatDelay = kRepeatDelay;
  Uint32 repeatInterval = kRepeatInterval;
  // Called with the button and its new state after every press and after a
  // change through setPressedValue.
  std::vector<ToggleListener> toggleListeners;
  Uint32 pressTick = 0;
  Uint32 lastRepeatTick = 0;
  bool repeated = false;  // a repeat fired during the current press

  bool isToggle() const { return (flags & kToggle) != 0; }
  bool isAutoRepeat() const { return !isToggle() && (flags & kAutoRepeat) != 0; }

  // A colour with non-zero alpha selects the flat look, alpha 0 the bevel.
  void setBackgroundColor(SDL_Color color);

  // "1" when pressed, else "0"; always succeeds.
  bool getPressedValue(std::string& out) const;
  // "1"/"true"/"0"/"false"; a change is drawn and reported to the listeners.
  bool setPressedValue(const std::string& value);

  void handleEvent(GuiEvent& event) override;
  void update(Uint32 now) override;
  void render(SDL_Renderer* renderer) override;
  // The frame alone (outline plus bevel or flat fill).
  void renderFrame(SDL_Renderer* renderer);
  // The pressed state in toggle mode; a push button has no value.
  bool getValueText(std::string& out) const override;
  bool setValueText(const std::string& value) override;
  bool wantsRenderCache() const override { return true; }
  const char* className() const override { return "GuiButton"; }

 protected:
  void notifyToggleListeners();
  void raiseClick();
  // Draws `text` in black with its top-left corner at (left, top), or
  // centred in the button when `centred` is set.
  void drawText(SDL_Renderer* renderer, int left, int top, bool centred);

 private:
  GuiTextTexture mCaption;  // `text`, drawn once per change
};

// Radio behaviour: when one button of the group is pressed, every other one
// is switched off. Pressing the selected button switches it off, so the
// group may end with nothing selected. The group must outlive the listeners
// it adds to its buttons.
class GuiButtonGroup {
 public:
  GuiButtonGroup() = default;
  // The listeners hold this group's address: a copy would not be called.
  GuiButtonGroup(const GuiButtonGroup&) = delete;
  GuiButtonGroup& operator=(const GuiButtonGroup&) = delete;

  std::vector<GuiButton*> buttons;  // not owned

  void add(GuiButton* button);
  void onButtonToggled(GuiButton* button, bool state);
  // The first pressed button of the group, or null.
  GuiButton* getSelected() const;
};
