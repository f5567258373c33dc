// GuiWindow: routing of input to popups and to the captured, focused or
// hovered child; commands; the destroy queue; layout helpers and lookups.
#include <gtest/gtest.h>

#include "FakeDemoHooks.h"
#include "FakeRoles.h"
#include "GuiEvents.h"
#include "HeadlessEngine.h"
#include "ProbeWidget.h"

using namespace guitest;

namespace {

// Drives a GuiWindow with synthetic SDL events and checks which object each event reaches. The
// fixture opens a 400 by 300 window on the headless engine. Its add() helper attaches a child
// through addChild, which turns the child's position into window coordinates, and send() passes an
// event through route. ProbeWidget records each delivery with local coordinates, so tests compare
// counts and positions; a press at (30, 40) on a child at (10, 10), for example, arrives at (20,
// 30). Tooltip timing is tested by calling update with explicit millisecond times, and deferred
// deletion by running processDestroyQueue directly.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app = engine.openWindow(400, 300);
    ASSERT_NE(app, nullptr);
    root = app->main_window;
    id = app->id;
  }

  template <typename T>
  T* add(T* child) {
    return root->addChild(child);
  }
  GuiEvent send(const SDL_Event& e) { return route(*root, e); }

  HeadlessEngine engine;
  AppWindow* app = nullptr;
  GuiWindow* root = nullptr;
  Uint32 id = 0;
};

// ---------------------------------------------------------------------------
// Children and positions

TEST(GuiWindowLayoutTest, AddChildMakesThePositionAbsoluteAndMoveKeepsItRelative) {
  GuiWindow window(nullptr, -1, 10, 20, 200, 100, SDL_Color{0, 0, 0, 255});
  // The child's position is given relative to the window and stored as absolute: 10 + 5 and 20 +
  // 5.
  auto* child = window.addChild(new ProbeWidget(1, 5, 5, 10, 10));
  EXPECT_EQ(child->x, 15);
  EXPECT_EQ(child->y, 25);
  EXPECT_EQ(child->parent, &window);
  EXPECT_EQ(child->window, &window);
  // Moving the window from x 10 to 100 shifts the child by the same 90, from 15 to 105, while -1
  // leaves y unchanged.
  window.move(100, -1);
  EXPECT_EQ(window.x, 100);
  EXPECT_EQ(window.y, 20) << "-1 keeps the coordinate";
  EXPECT_EQ(child->x, 105);
  EXPECT_EQ(child->y, 25);
}

TEST_F(WindowFixture, LaterChildrenAreHitFirst) {
  // Hit testing checks the last-added child first, so the overlap at (60, 60) belongs to `above`.
  auto* below = add(new ProbeWidget(1, 10, 10, 100, 100));
  auto* above = add(new ProbeWidget(2, 50, 50, 100, 100));
  EXPECT_EQ(root->objectAt(60, 60), above);
  EXPECT_EQ(root->objectAt(20, 20), below);
  EXPECT_EQ(root->objectAt(390, 290), root) << "empty window area";
  EXPECT_EQ(root->objectAt(400, 10), nullptr) << "outside the window";
  HitInfo hit;
  // hitTestLocal reports the point relative to the child it hits: (60, 70) minus that child's
  // corner (50, 50) gives (10, 20).
  ASSERT_TRUE(root->hitTestLocal(60, 70, hit));
  EXPECT_EQ(hit.child, above);
  EXPECT_EQ(hit.localX, 10);
  EXPECT_EQ(hit.localY, 20);
}

// ---------------------------------------------------------------------------
// Press, capture, focus, hover

TEST_F(WindowFixture, PressFocusesAndCapturesTheChildUnderThePointer) {
  auto* a = add(new ProbeWidget(11, 10, 10, 100, 50));
  auto* b = add(new ProbeWidget(12, 10, 100, 100, 50));
  // The press reaches a at (30 - 10, 40 - 10), and makes it both the focus and the capture, so
  // later mouse events follow it.
  send(press(id, 30, 40));
  EXPECT_EQ(root->focus, a);
  EXPECT_EQ(root->capture, a);
  EXPECT_TRUE(a->focused);
  ASSERT_EQ(a->count(SDL_MOUSEBUTTONDOWN), 1);
  EXPECT_EQ(a->last().x, 20);
  EXPECT_EQ(a->last().y, 30);
  EXPECT_EQ(a->last().eventObject, a);
  EXPECT_EQ(a->last().eventId, 11);

  // The release goes to the pressed object even far away from it.
  send(release(id, 300, 250));
  ASSERT_EQ(a->count(SDL_MOUSEBUTTONUP), 1);
  // Capture keeps coordinates relative to a even outside it: 300 - 10 = 290.
  EXPECT_EQ(a->last().x, 290);
  EXPECT_EQ(root->capture, nullptr);
  EXPECT_EQ(b->deliveries.size(), 0u);
}

TEST_F(WindowFixture, DragStaysWithThePressedObjectAndHoverDoesNotChange) {
  auto* a = add(new ProbeWidget(1, 10, 10, 100, 50));
  auto* b = add(new ProbeWidget(2, 10, 100, 100, 50));
  send(motion(id, 20, 20));
  ASSERT_EQ(root->hover, a);
  send(press(id, 20, 20));
  // While the button is down, every motion stays with the pressed child (here at local y 120 - 10
  // = 110), and hover is not moved to b.
  send(motion(id, 20, 120));  // over b
  EXPECT_EQ(b->deliveries.size(), 0u);
  EXPECT_EQ(a->count(SDL_MOUSEMOTION), 2);
  EXPECT_EQ(a->last().y, 110);
  EXPECT_EQ(root->hover, a);
  EXPECT_EQ(b->enters, 0);
}

TEST_F(WindowFixture, HoverEntersAndLeavesWithLocalCoordinates) {
  auto* a = add(new ProbeWidget(1, 10, 10, 100, 50));
  auto* b = add(new ProbeWidget(2, 10, 100, 100, 50));
  // Enter coordinates are local to the child: (15 - 10, 17 - 10) = (5, 7).
  send(motion(id, 15, 17));
  EXPECT_EQ(a->enters, 1);
  EXPECT_EQ(a->lastEnterX, 5);
  EXPECT_EQ(a->lastEnterY, 7);
  send(motion(id, 16, 18));
  EXPECT_EQ(a->enters, 1) << "moving inside does not enter again";
  send(motion(id, 20, 120));
  EXPECT_EQ(a->leaves, 1);
  EXPECT_EQ(b->enters, 1);
  // Over empty window area, hover becomes null, but the pointer position is still recorded.
  send(motion(id, 300, 280));
  EXPECT_EQ(b->leaves, 1);
  EXPECT_EQ(root->hover, nullptr);
  EXPECT_EQ(root->lastMouseX, 300);
  EXPECT_EQ(root->lastMouseY, 280);
}

TEST_F(WindowFixture, KeysAndTextGoToTheFocusOrNowhere) {
  auto* a = add(new ProbeWidget(1, 10, 10, 100, 50));
  // With no focus, a key is dropped instead of going to any child.
  send(key(id, SDLK_a));
  EXPECT_EQ(a->deliveries.size(), 0u) << "no focus: dropped";
  root->setFocus(a);
  send(key(id, SDLK_a));
  send(text(id, "x"));
  send(userEvent(1));
  EXPECT_EQ(a->count(SDL_KEYDOWN), 1);
  EXPECT_EQ(a->count(SDL_TEXTINPUT), 1);
  EXPECT_EQ(a->count(SDL_USEREVENT), 1);
}

TEST_F(WindowFixture, ReleaseWithoutCaptureGoesToTheFocus) {
  auto* a = add(new ProbeWidget(1, 10, 10, 100, 50));
  root->setFocus(a);
  send(release(id, 200, 200));
  ASSERT_EQ(a->count(SDL_MOUSEBUTTONUP), 1);
  // With nothing captured, the release goes to the focus at local x 200 - 10 = 190.
  EXPECT_EQ(a->last().x, 190);
}

TEST_F(WindowFixture, SetFocusMovesTheFlagAndTheActiveEditable) {
  auto* plain = add(new ProbeWidget(1, 0, 0, 10, 10));
  auto* edit = add(new EditableProbe(2, 20, 0, 10, 10));
  root->setFocus(edit);
  // Focusing an editable child makes it the engine's active editable, and moving the focus to a
  // plain widget clears that again.
  EXPECT_EQ(engine.activeEditable, static_cast<IEditable*>(edit));
  root->setFocus(edit);
  EXPECT_EQ(edit->focusLosses, 0) << "focusing the focused object changes nothing";
  root->setFocus(plain);
  EXPECT_EQ(edit->focusLosses, 1);
  EXPECT_FALSE(edit->focused);
  EXPECT_TRUE(plain->focused);
  EXPECT_EQ(engine.activeEditable, nullptr);
  root->setFocus(nullptr);
  EXPECT_FALSE(plain->focused);
  EXPECT_EQ(root->focus, nullptr);
}

TEST_F(WindowFixture, WheelGoesToAWillingChildElseToTheFocus) {
  auto* list = add(new ProbeWidget(1, 10, 10, 100, 50));
  auto* other = add(new ProbeWidget(2, 10, 100, 100, 50));
  root->setFocus(other);
  // The pointer is over list, but a child that does not accept the wheel leaves it to the focus.
  // Once list->wheel is set, the wheel goes straight to list.
  send(wheel(id, 20, 20, 1));
  EXPECT_EQ(list->count(SDL_MOUSEWHEEL), 0);
  EXPECT_EQ(other->count(SDL_MOUSEWHEEL), 1) << "an unwilling child leaves the wheel to the focus";
  list->wheel = true;
  send(wheel(id, 20, 20, -1));
  EXPECT_EQ(list->count(SDL_MOUSEWHEEL), 1);
  EXPECT_EQ(list->last().eventObject, list);
}

TEST_F(WindowFixture, WindowEventsReachEveryChild) {
  auto* a = add(new ProbeWidget(1, 0, 0, 10, 10));
  auto* b = add(new ProbeWidget(2, 20, 0, 10, 10));
  // Window events are broadcast to each child, not routed, so no eventObject is set.
  send(windowEvent(id, SDL_WINDOWEVENT_EXPOSED));
  EXPECT_EQ(a->count(SDL_WINDOWEVENT), 1);
  EXPECT_EQ(b->count(SDL_WINDOWEVENT), 1);
  EXPECT_EQ(a->last().eventObject, nullptr) << "broadcast, not a delivery";
}

TEST_F(WindowFixture, FocusLossClosesPopupsAndClearsHover) {
  auto* a = add(new ProbeWidget(1, 0, 0, 100, 100));
  bool popupDeleted = false;
  auto* popup = new ProbeWidget(9, 200, 0, 50, 50);
  popup->deleted = &popupDeleted;
  send(motion(id, 10, 10));
  ASSERT_EQ(root->hover, a);
  root->openPopup(popup);
  // Losing window focus deletes open popups and clears the hover, which sends the hovered child
  // its leave.
  send(windowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_TRUE(root->popups.empty());
  EXPECT_TRUE(popupDeleted);
  EXPECT_EQ(root->hover, nullptr);
  EXPECT_EQ(a->leaves, 1);
}

// ---------------------------------------------------------------------------
// Popups

TEST_F(WindowFixture, InputGoesToTheActivePopup) {
  auto* field = add(new ProbeWidget(1, 0, 0, 100, 30));
  root->setFocus(field);
  auto* popup = new ProbeWidget(5, 0, 30, 100, 80);
  root->openPopup(popup);
  EXPECT_EQ(root->activePopup, popup);
  EXPECT_EQ(popup->parent, root);
  // While a popup is open, keys, the wheel (even far outside the popup) and presses all go to it
  // instead of the focused field.
  send(key(id, SDLK_DOWN));
  send(wheel(id, 300, 250, 1));
  // A press at y 40 on a popup starting at y 30 arrives at local y 10.
  send(press(id, 10, 40));
  EXPECT_EQ(popup->count(SDL_KEYDOWN), 1);
  EXPECT_EQ(popup->count(SDL_MOUSEWHEEL), 1);
  ASSERT_EQ(popup->count(SDL_MOUSEBUTTONDOWN), 1);
  EXPECT_EQ(popup->last().y, 10) << "relative to the popup";
  EXPECT_EQ(field->count(SDL_KEYDOWN), 0);
}

TEST_F(WindowFixture, PressOutsideEveryPopupClosesThemAndActsAsANormalPress) {
  auto* button = add(new ProbeWidget(1, 200, 200, 80, 30));
  auto* bar = add(new FakeMenuBar(2, 0, 0, 200, 20));
  bool firstGone = false, secondGone = false;
  auto* first = new ProbeWidget(5, 0, 20, 100, 80);
  auto* second = new ProbeWidget(6, 100, 20, 100, 80);
  first->deleted = &firstGone;
  second->deleted = &secondGone;
  // Entry 0 is marked open so that the outside press can be seen to reset the bar to -1.
  bar->open = 0;
  root->openPopup(first);
  root->openPopup(second);
  send(press(id, 210, 210));
  EXPECT_TRUE(firstGone);
  EXPECT_TRUE(secondGone);
  EXPECT_TRUE(root->popups.empty());
  EXPECT_EQ(root->activePopup, nullptr);
  EXPECT_EQ(bar->resets, 1);
  EXPECT_EQ(bar->open, -1);
  EXPECT_EQ(root->focus, button) << "the press then reaches what lies under it";
  EXPECT_EQ(button->count(SDL_MOUSEBUTTONDOWN), 1);
}

TEST_F(WindowFixture, ReleaseGoesToTheActivePopupAndCaptureKeepsItsValue) {
  auto* combo = add(new ProbeWidget(1, 0, 0, 100, 30));
  // The press captures combo. The release after it goes to the popup opened in the meantime, and
  // the capture still points at combo.
  send(press(id, 10, 10));
  ASSERT_EQ(root->capture, combo);
  auto* list = new ProbeWidget(5, 0, 30, 100, 80);
  root->openPopup(list);
  send(release(id, 20, 50));
  EXPECT_EQ(list->count(SDL_MOUSEBUTTONUP), 1);
  EXPECT_EQ(list->last().y, 20);
  EXPECT_EQ(combo->count(SDL_MOUSEBUTTONUP), 0);
  EXPECT_EQ(root->capture, combo);
}

TEST_F(WindowFixture, MotionActivatesThePopupUnderThePointer) {
  auto* lower = new ProbeWidget(5, 0, 0, 100, 100);
  auto* upper = new ProbeWidget(6, 100, 0, 100, 100);
  root->openPopup(lower);
  root->openPopup(upper);
  ASSERT_EQ(root->activePopup, upper);
  // (50, 50) lies in lower, which becomes both the active popup and the popup owner and receives
  // the motion.
  send(motion(id, 50, 50));
  EXPECT_EQ(root->activePopup, lower);
  EXPECT_EQ(root->popupOwner, lower);
  EXPECT_EQ(lower->count(SDL_MOUSEMOTION), 1);
  send(motion(id, 300, 200));  // over no popup: stays with the active one
  EXPECT_EQ(root->activePopup, lower);
  EXPECT_EQ(lower->count(SDL_MOUSEMOTION), 2);
  EXPECT_EQ(lower->last().eventObject, nullptr) << "popup motion is passed on unchanged";
}

TEST_F(WindowFixture, MotionOverAnotherMenuBarEntrySwitchesTheOpenMenu) {
  auto* bar = add(new FakeMenuBar(2, 0, 0, 200, 20));
  auto* menu = new FakeBarMenu(5, 0, 20, 100, 80);
  bar->open = 0;
  root->openPopup(menu);
  // Motion over the bar entry that is already open goes on to the menu. Motion over another entry
  // asks the bar to open that entry and is not delivered.
  send(motion(id, 10, 10));  // over the open entry
  EXPECT_TRUE(bar->opened.empty());
  EXPECT_EQ(menu->count(SDL_MOUSEMOTION), 1);
  send(motion(id, 60, 10));  // over entry 1
  ASSERT_EQ(bar->opened.size(), 1u);
  EXPECT_EQ(bar->opened[0], 1);
  EXPECT_EQ(menu->count(SDL_MOUSEMOTION), 1) << "the switch is not delivered to the popup";
}

TEST_F(WindowFixture, MenuBarMenusSurviveClosingOtherPopupsDoNot) {
  auto* menu = new FakeBarMenu(5, 0, 20, 100, 80);
  bool menuGone = false;
  menu->deleted = &menuGone;
  root->openPopup(menu);
  // Motion inside the menu makes it the active popup before it is closed.
  send(motion(id, 10, 30));
  // A menu bar menu comes back as null from closeTopPopup. The destroy queue leaves it alive, but
  // it is detached from the window and no longer a child.
  EXPECT_EQ(root->closeTopPopup(), nullptr);
  root->processDestroyQueue();
  EXPECT_FALSE(menuGone);
  EXPECT_EQ(menu->parent, nullptr);
  EXPECT_EQ(std::count(root->children.begin(), root->children.end(), menu), 0);
  delete menu;  // the menu bar's to delete
}

TEST_F(WindowFixture, ClosePopupsAfterKeepsTheGivenPopupOnTop) {
  auto* a = new ProbeWidget(5, 0, 0, 10, 10);
  auto* b = new ProbeWidget(6, 20, 0, 10, 10);
  auto* c = new ProbeWidget(7, 40, 0, 10, 10);
  root->openPopup(a);
  root->openPopup(b);
  root->openPopup(c);
  // Closes b and c, the popups opened after a, and leaves a as the only popup and the active one.
  root->closePopupsAfter(a);
  root->processDestroyQueue();
  ASSERT_EQ(root->popups.size(), 1u);
  EXPECT_EQ(root->activePopup, a);
  // (25, 5) lay inside b, which is now gone.
  EXPECT_TRUE(root->pointInAnyPopup(5, 5));
  EXPECT_FALSE(root->pointInAnyPopup(25, 5));
}

TEST_F(WindowFixture, ClosePopupDestroysTheOwnerAndForgetsIt) {
  bool gone = false;
  auto* popup = new ProbeWidget(5, 0, 0, 50, 50);
  popup->deleted = &gone;
  root->openPopup(popup);
  // closePopup sends the popup a leave and only queues it; the deletion waits for
  // processDestroyQueue.
  root->closePopup();
  EXPECT_EQ(popup->leaves, 1);
  EXPECT_EQ(root->activePopup, nullptr);
  root->processDestroyQueue();
  EXPECT_TRUE(gone);
  EXPECT_TRUE(root->popups.empty()) << "a destroyed popup must not stay on the stack";
  send(press(id, 10, 10));  // would touch the deleted popup otherwise
  EXPECT_EQ(root->focus, nullptr);
}

// ---------------------------------------------------------------------------
// Destroy queue

TEST_F(WindowFixture, ObjectDestroyedDuringItsHandlerGoesAfterTheEvent) {
  bool gone = false;
  auto* a = add(new EditableProbe(1, 0, 0, 100, 100));
  a->deleted = &gone;
  // The handler asks for destruction twice. The window must delete the child once, only after the
  // motion is handled, and drop it from hover and from its children.
  a->onEvent = [&](ProbeWidget& self, GuiEvent&) {
    self.requestDestroy();
    self.requestDestroy();  // twice: still one deletion
    EXPECT_FALSE(gone) << "never deleted inside the call";
  };
  send(motion(id, 10, 10));
  EXPECT_TRUE(gone);
  EXPECT_EQ(root->hover, nullptr);
  EXPECT_TRUE(root->children.empty());

  auto* b = add(new EditableProbe(2, 0, 0, 100, 100));
  b->onEvent = [](ProbeWidget& self, GuiEvent&) { self.requestDestroy(); };
  // This child is destroyed by the same press that would focus and capture it, so focus, capture
  // and the active editable all end up cleared.
  send(press(id, 10, 10));
  EXPECT_EQ(root->focus, nullptr);
  EXPECT_EQ(root->capture, nullptr);
  EXPECT_EQ(engine.activeEditable, nullptr);
  send(release(id, 10, 10));  // nobody left to receive it
}

TEST_F(WindowFixture, DestroyingTheSavedEditableForgetsIt) {
  auto* edit = add(new EditableProbe(1, 0, 0, 100, 100));
  root->setFocus(edit);
  // Opening a modal saves the focused editable in the engine, and destroying that editable must
  // clear the saved pointer too.
  engine.openModal(nullptr);
  ASSERT_EQ(engine.savedEditable, static_cast<IEditable*>(edit));
  edit->requestDestroy();
  root->processDestroyQueue();
  EXPECT_EQ(engine.savedEditable, nullptr);
  engine.modalWindow = nullptr;
}

TEST_F(WindowFixture, DestroyedTooltipObjectIsForgotten) {
  auto* a = add(new ProbeWidget(1, 0, 0, 100, 100));
  a->setTooltip("tip");
  send(motion(id, 10, 10));
  // Resting from 1000 to 1600 is 600 ms, past the tooltip delay.
  root->update(1000);
  root->update(1600);
  ASSERT_TRUE(root->tooltipVisible);
  a->requestDestroy();
  // Deleting the tooltip's object must clear the tooltip, so rendering afterwards does not use the
  // deleted object.
  root->processDestroyQueue();
  EXPECT_EQ(root->tooltipObject, nullptr);
  EXPECT_FALSE(root->tooltipVisible);
  root->render(app->renderer);  // must not reach the deleted object
}

// ---------------------------------------------------------------------------
// Tooltips

TEST_F(WindowFixture, TooltipShowsAfterHalfASecondAndHidesOnPress) {
  auto* a = add(new ProbeWidget(1, 0, 0, 100, 100));
  a->setTooltip("Zoom in");
  send(motion(id, 10, 10));
  // The timer starts at this first update after the motion. At 10499 it has run 499 ms and the
  // tooltip stays hidden; at 10500 it shows.
  root->update(10000);
  EXPECT_FALSE(root->tooltipVisible);
  root->update(10499);
  EXPECT_FALSE(root->tooltipVisible);
  root->update(10500);
  EXPECT_TRUE(root->tooltipVisible);
  EXPECT_EQ(root->tooltipObject, a);
  root->update(12000);
  EXPECT_TRUE(root->tooltipVisible) << "stays while the pointer rests";
  // A press hides the tooltip, and no tooltip comes back while the button is held.
  send(press(id, 10, 10));
  EXPECT_FALSE(root->tooltipVisible);
  root->update(13000);
  EXPECT_FALSE(root->tooltipVisible) << "no tooltip while the button is held";
}

TEST_F(WindowFixture, TooltipRestartsOnAnotherObjectAndNeedsText) {
  auto* a = add(new ProbeWidget(1, 0, 0, 100, 100));
  auto* b = add(new ProbeWidget(2, 100, 0, 100, 100));
  auto* silent = add(new ProbeWidget(3, 200, 0, 100, 100));
  a->setTooltip("A");
  b->setTooltip("B");
  send(motion(id, 10, 10));
  root->update(1000);
  root->update(1400);
  // Moving to b restarts the wait. It starts again at 1600, the first update over b, so the
  // tooltip shows at 2100 and not at 2099.
  send(motion(id, 110, 10));
  root->update(1600);
  EXPECT_FALSE(root->tooltipVisible) << "the delay starts again for b";
  root->update(2099);
  EXPECT_FALSE(root->tooltipVisible);
  root->update(2100);
  EXPECT_TRUE(root->tooltipVisible);
  // silent has no tooltip text, so nothing shows however long the pointer rests on it.
  send(motion(id, 210, 10));
  root->update(5000);
  root->update(9000);
  EXPECT_FALSE(root->tooltipVisible) << "no text, no tooltip";
  (void)silent;
}

TEST_F(WindowFixture, TooltipTargetCanNameAnotherObject) {
  auto* label = add(new ProbeWidget(1, 0, 0, 100, 100));
  auto* icon = add(new ProbeWidget(2, 10, 10, 20, 20));
  label->setTooltip("from the label");
  // Hovering icon shows the label's tooltip, and tooltipObject names the label rather than the
  // icon.
  icon->tooltipOther = label;
  send(motion(id, 15, 15));
  root->update(100);
  root->update(700);
  EXPECT_TRUE(root->tooltipVisible);
  EXPECT_EQ(root->tooltipObject, label);
}

TEST_F(WindowFixture, TooltipIsOffWhilePopupsAreOpen) {
  auto* a = add(new ProbeWidget(1, 0, 0, 100, 100));
  a->setTooltip("tip");
  send(motion(id, 10, 10));
  // An open popup stops tooltips even over a child that has text.
  root->openPopup(new ProbeWidget(5, 200, 200, 50, 50));
  root->update(100);
  root->update(5000);
  EXPECT_FALSE(root->tooltipVisible);
}

// ---------------------------------------------------------------------------
// Commands and capture cancelling

TEST_F(WindowFixture, CommandsReachTheEngineWithTheirSource) {
  auto* button = add(new ProbeWidget(42, 0, 0, 10, 10));
  FakeDemoHooks hooks;
  engine.demoRunner = &hooks;
  // Each command is recorded with the window id, source id, param and source object, and the demo
  // runner sees both commands in order.
  root->dispatchCommand(GUI_CMD_BUTTON, 42, 1, button);
  root->dispatchCommand(GUI_CMD_MENU, 7, 0, nullptr);
  engine.demoRunner = nullptr;
  ASSERT_EQ(engine.countCommands(GUI_CMD_BUTTON), 1);
  const RecordedEvent& first = engine.events[0];
  EXPECT_EQ(first.windowId, id);
  EXPECT_EQ(first.cmd.source_id, 42);
  EXPECT_EQ(first.cmd.param, 1);
  EXPECT_EQ(first.cmd.source, button);
  EXPECT_EQ(engine.events[1].cmd.source, root) << "no source: the window itself";
  EXPECT_EQ(hooks.observedCommands, (std::vector<int>{GUI_CMD_BUTTON, GUI_CMD_MENU}));
}

TEST_F(WindowFixture, CancelMouseCaptureReleasesTheHeldObjectOutsideEverything) {
  auto* a = add(new ProbeWidget(1, 10, 10, 100, 100));
  send(press(id, 20, 20));
  // Cancelling sends the held child a release at (-1, -1), with no event object and id -1, and
  // then forgets the capture. A second call finds nothing held.
  root->cancelMouseCapture();
  EXPECT_EQ(root->capture, nullptr);
  ASSERT_EQ(a->count(SDL_MOUSEBUTTONUP), 1);
  EXPECT_EQ(a->last().rawX, -1);
  EXPECT_EQ(a->last().rawY, -1);
  EXPECT_EQ(a->last().eventObject, nullptr);
  EXPECT_EQ(a->last().eventId, -1);
  root->cancelMouseCapture();
  EXPECT_EQ(a->count(SDL_MOUSEBUTTONUP), 1) << "nothing held: nothing sent";
}

// ---------------------------------------------------------------------------
// Lookups

TEST_F(WindowFixture, FindByNameSearchesTheWindowThenChildrenInOrder) {
  auto* a = add(new ProbeWidget(1, 0, 0, 10, 10));
  auto* b = add(new ProbeWidget(2, 0, 0, 10, 10));
  // findByName checks the window's own name before its children, and among children the first one
  // added wins.
  a->name = "same";
  b->name = "same";
  EXPECT_EQ(root->findByName("same"), a);
  root->name = "same";
  EXPECT_EQ(root->findByName("same"), root);
  EXPECT_EQ(root->findByName("none"), nullptr);
}

// A widget with one named sub-part, as menus have items.
class PartWidget : public ProbeWidget {
 public:
  PartWidget(int id, int x, int y, std::string part) : ProbeWidget(id, x, y, 40, 40), mPart(std::move(part)) {}
  // Reports a 10 by 10 rect one pixel in from the widget's corner, so `upper` at x 200 gives 201.
  bool partRect(const std::string& part, SDL_Rect& out) const override {
    if (part != mPart) return false;
    out = SDL_Rect{x + 1, y + 1, 10, 10};
    return true;
  }

 private:
  std::string mPart;
};

TEST_F(WindowFixture, FindPartAsksPopupsFromTheTopThenChildren) {
  auto* child = add(new PartWidget(1, 0, 0, "item"));
  GuiObject* found = nullptr;
  SDL_Rect r{};
  // With no popup open, the children are searched; once popups are open, the topmost popup answers
  // first.
  ASSERT_TRUE(root->findPart("item", found, r));
  EXPECT_EQ(found, child);
  auto* lower = new PartWidget(5, 100, 0, "item");
  auto* upper = new PartWidget(6, 200, 0, "item");
  root->openPopup(lower);
  root->openPopup(upper);
  ASSERT_TRUE(root->findPart("item", found, r));
  EXPECT_EQ(found, upper);
  EXPECT_EQ(r.x, 201);
  EXPECT_FALSE(root->findPart("missing", found, r));
}

TEST_F(WindowFixture, LocateClipsToTheWindowAndRefusesCoveredObjects) {
  // Clipped to the window, x 350 to 400 gives width 50 and centre (350 + 25, 10 + 40 / 2) = (375,
  // 30).
  auto* a = add(new ProbeWidget(1, 350, 10, 100, 40));  // sticks out on the right
  auto* covered = add(new ProbeWidget(2, 10, 100, 40, 40));
  add(new ProbeWidget(3, 0, 90, 100, 100));  // lies over `covered`
  GuiLocation where;
  ASSERT_TRUE(root->locate(a, where));
  EXPECT_EQ(where.rect.x, 350);
  EXPECT_EQ(where.rect.w, 50) << "clipped to the window";
  EXPECT_EQ(where.center.x, 375);
  EXPECT_EQ(where.center.y, 30);
  EXPECT_EQ(where.screenRect.w, 50);
  // covered lies under the child added after it, so locate refuses it.
  EXPECT_FALSE(root->locate(covered, where));
  ProbeWidget stray(9, 0, 0, 10, 10);
  EXPECT_FALSE(root->locate(&stray, where)) << "not in this window";
}

// ---------------------------------------------------------------------------
// Resize

TEST_F(WindowFixture, ResizeDocksTheStatusBarAndKeepsPanelMargins) {
  auto* bar = add(new FakeMenuBar(1, 0, 0, 400, 20));
  auto* status = add(new FakeStatusBar(2, 0, 280, 400, 20));
  // This panel keeps its right margin of 400 - 310 = 90 and its bottom margin of 300 - 230 = 70,
  // so at 600 by 500 it becomes 600 - 10 - 90 = 500 wide and 500 - 30 - 70 = 400 high.
  auto* both = add(new FakeStretchPanel(10, 30, 300, 200, true, true));
  auto* wide = add(new FakeStretchPanel(10, 240, 300, 30, true, false));
  auto* fixed = add(new FakeStretchPanel(320, 30, 50, 50, false, false));
  const int barLayouts = bar->layouts;
  root->resize(app->renderer, 600, 500);
  EXPECT_EQ(root->w, 600);
  EXPECT_EQ(bar->layouts, barLayouts + 1);
  // The status bar docks to the new bottom edge: 500 - 20 = 480.
  EXPECT_EQ(status->y, 480);
  EXPECT_GE(status->layouts, 1);
  EXPECT_EQ(both->w, 500) << "right margin 90 kept";
  EXPECT_EQ(both->h, 400) << "bottom margin 70 kept";
  EXPECT_EQ(wide->w, 500);
  EXPECT_EQ(wide->h, 30) << "not stretched vertically";
  EXPECT_EQ(fixed->resizes, 0);
  // A resize also sets the cache cooldown to the class constant.
  EXPECT_EQ(root->cacheCooldown, GuiWindow::kResizeCacheCooldown);
  // At 50 by 40 the kept margins would give 50 - 10 - 90 = -50 and 40 - 30 - 70 = -60, and both
  // clamp to 1.
  root->resize(app->renderer, 50, 40);
  EXPECT_EQ(both->w, 1) << "never below one pixel";
  EXPECT_EQ(both->h, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Text input and the pointer leaving

// SDL's text input is off while a popup is open and on again as soon as
// the last one closes, however it closes.
TEST_F(WindowFixture, TextInputIsOnWheneverNoPopupIsOpen) {
  struct Case {
    const char* name;
    void (*close)(GuiWindow& root, Uint32 id);
  };
  // Each case closes, in its own way, the single popup that the loop opens. The loop then checks
  // that text input is on again.
  const Case cases[] = {
      {"closeTopPopup", [](GuiWindow& root, Uint32) { root.closeTopPopup(); }},
      {"closeTopPopup twice", [](GuiWindow& root, Uint32) {
         // Opens a second popup, so the first close leaves one popup open and text input has to
         // stay off.
         root.openPopup(new ProbeWidget(8, 200, 0, 20, 20));
         root.closeTopPopup();
         EXPECT_FALSE(SDL_IsTextInputActive()) << "one popup is still open";
         root.closeTopPopup();
       }},
      {"closePopupsAfter(null)", [](GuiWindow& root, Uint32) { root.closePopupsAfter(nullptr); }},
      {"closeAllPopups(false)", [](GuiWindow& root, Uint32) { root.closeAllPopups(false); }},
      {"closePopup", [](GuiWindow& root, Uint32) {
         root.closePopup();
         root.processDestroyQueue();
       }},
      {"press outside", [](GuiWindow& root, Uint32 id) { route(root, press(id, 350, 250)); }},
      {"focus loss", [](GuiWindow& root, Uint32 id) {
         route(root, windowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text input is started before each case so that opening the popup can be seen to turn it off.
    SDL_StartTextInput();
    root->openPopup(new ProbeWidget(5, 0, 0, 50, 50));
    ASSERT_FALSE(SDL_IsTextInputActive());
    c.close(*root, id);
    // The queue is run after every case, so popups removed by deferred deletion are gone before
    // the checks.
    root->processDestroyQueue();
    EXPECT_TRUE(root->popups.empty());
    EXPECT_TRUE(SDL_IsTextInputActive());
  }
}

// Leaving the window clears the hover and hides the tooltip; the tooltip
// does not come up later while the pointer is outside.
TEST_F(WindowFixture, LeavingTheWindowHidesTheTooltip) {
  auto* a = add(new ProbeWidget(1, 0, 0, 100, 100));
  a->setTooltip("Zoom in");
  send(motion(id, 10, 10));
  // Resting 600 ms shows the tooltip, and the leave event that follows has to hide it and clear
  // the hover.
  root->update(20000);
  root->update(20600);
  ASSERT_TRUE(root->tooltipVisible);
  send(windowEvent(id, SDL_WINDOWEVENT_LEAVE));
  EXPECT_FALSE(root->tooltipVisible);
  EXPECT_EQ(root->hover, nullptr);
  EXPECT_EQ(a->leaves, 1);
  root->update(22000);
  EXPECT_FALSE(root->tooltipVisible) << "no tooltip while the pointer is outside";

  // Leaving before the delay has run out: none comes up at all.
  send(motion(id, 20, 20));
  root->update(30000);
  // The leave comes before any update after the one at 30000, so the timer started there never
  // completes its 500 ms.
  send(windowEvent(id, SDL_WINDOWEVENT_LEAVE));
  root->update(31000);
  EXPECT_FALSE(root->tooltipVisible);
  // Coming back starts the delay again.
  send(motion(id, 20, 20));
  // After the pointer returns, the timer starts again at 32000, so the tooltip shows at 32500.
  root->update(32000);
  EXPECT_FALSE(root->tooltipVisible);
  root->update(32500);
  EXPECT_TRUE(root->tooltipVisible);
}
