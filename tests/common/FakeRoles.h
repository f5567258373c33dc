// Stand-ins for the widgets the window treats specially (menu bar, menu-bar
// menus, status bar, stretching panel) so routing and layout can be tested
// before those widgets exist.
#pragma once

#include <vector>

#include "GuiRoles.h"
#include "ProbeWidget.h"

namespace guitest {

// A menu bar whose top entries are 50 pixels wide.
class FakeMenuBar : public ProbeWidget, public IMenuBar {
 public:
  using ProbeWidget::ProbeWidget;
  int open = -1;
  std::vector<int> opened;
  int resets = 0, layouts = 0;

  int openMenuIndex() const override { return open; }
  void resetOpenMenu() override {
    open = -1;
    ++resets;
    invalidate();
  }
  int hitTopIndex(int px, int py) const override {
    if (!GuiRectContains(rect(), px, py)) return -1;
    return (px - x) / 50;
  }
  void openTopMenuIndex(int index) override {
    open = index;
    opened.push_back(index);
  }
  void refreshLayout() override { ++layouts; }
};

class FakeBarMenu : public ProbeWidget, public IMenuBarMenu {
 public:
  using ProbeWidget::ProbeWidget;
  bool ownedByMenuBar() const override { return true; }
};

class FakeStatusBar : public ProbeWidget, public IBottomDocked {
 public:
  using ProbeWidget::ProbeWidget;
  int layouts = 0;
  void refreshLayout() override { ++layouts; }
};

class FakeStretchPanel : public ProbeWidget, public IStretchable {
 public:
  FakeStretchPanel(int x, int y, int w, int h, bool horizontal, bool vertical)
      : ProbeWidget(-1, x, y, w, h), mHorizontal(horizontal), mVertical(vertical) {}
  int resizes = 0;
  bool stretchesHorizontally() const override { return mHorizontal; }
  bool stretchesVertically() const override { return mVertical; }
  void resize(SDL_Renderer* renderer, int newW, int newH) override {
    ++resizes;
    ProbeWidget::resize(renderer, newW, newH);
  }

 private:
  bool mHorizontal, mVertical;
};

}  // namespace guitest
