// A widget that records what its window does to it: delivered events (with
// the translated position and the delivery fields), enter/leave, focus loss,
// renders and its own deletion. Its behaviour is switchable per test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GuiObject.h"
#include "GuiWindow.h"

namespace guitest {

struct Delivery {
  Uint32 sdlType = 0;
  int x = 0, y = 0;  // translated position
  GuiObject* eventObject = nullptr;
  int eventId = 0;
  int rawX = 0, rawY = 0;  // position in the raw event, where it has one
};

class ProbeWidget : public GuiObject {
 public:
  ProbeWidget(int id, int x, int y, int w, int h, SDL_Color color = SDL_Color{200, 40, 40, 255})
      : GuiObject(nullptr, id, x, y, w, h, color) {}
  ~ProbeWidget() override {
    if (deleted) *deleted = true;
  }

  std::vector<Delivery> deliveries;
  int enters = 0, leaves = 0, focusLosses = 0, renders = 0, updates = 0;
  int lastEnterX = -1, lastEnterY = -1;
  bool cache = false;
  bool wheel = false;
  GuiObject* tooltipOther = nullptr;  // tooltipTarget() override when set
  bool* deleted = nullptr;
  std::function<void(ProbeWidget&, GuiEvent&)> onEvent;

  void handleEvent(GuiEvent& event) override {
    Delivery d;
    d.x = event.x;
    d.y = event.y;
    d.eventObject = event.mEventObject;
    d.eventId = event.mId;
    if (event.raw) {
      d.sdlType = event.raw->type;
      if (event.raw->type == SDL_MOUSEBUTTONDOWN || event.raw->type == SDL_MOUSEBUTTONUP) {
        d.rawX = event.raw->button.x;
        d.rawY = event.raw->button.y;
      }
    }
    deliveries.push_back(d);
    if (onEvent) onEvent(*this, event);
  }
  void onMouseEnter(int x, int y) override {
    ++enters;
    lastEnterX = x;
    lastEnterY = y;
  }
  void onMouseLeave() override { ++leaves; }
  void loseFocus() override { ++focusLosses; }
  void render(SDL_Renderer* renderer) override {
    ++renders;
    GuiObject::render(renderer);
  }
  void update(Uint32) override { ++updates; }
  bool wantsRenderCache() const override { return cache; }
  bool wantsMouseWheel() const override { return wheel; }
  GuiObject* tooltipTarget() override { return tooltipOther ? tooltipOther : this; }
  const char* className() const override { return "ProbeWidget"; }

  int count(Uint32 sdlType) const {
    int n = 0;
    for (const Delivery& d : deliveries) n += d.sdlType == sdlType;
    return n;
  }
  const Delivery& last() const { return deliveries.back(); }
};

// A probe that accepts typed text.
class EditableProbe : public ProbeWidget, public IEditable {
 public:
  using ProbeWidget::ProbeWidget;
};

}  // namespace guitest
