// Building the main window: every control with its place, label, tooltip
// and picture, the option check boxes bound to the engine's fields, and the
// four flag pictures the track drawing uses.
#include <cairo.h>

#include <string>

#include "AppLocale.h"
#include "GuiButton.h"
#include "GuiCairoPanel.h"
#include "GuiCheckBox.h"
#include "GuiComboBox.h"
#include "GuiImageButton.h"
#include "GuiImagePanel.h"
#include "GuiLabel.h"
#include "GuiTextCtrl.h"
#include "GuiTreeListCtrl.h"
#include "GuiWindow.h"
#include "TrelvanoEngine.h"

namespace {

// Colours of the panels and controls as RGBA.
constexpr SDL_Color kPanelGrey{240, 240, 240, 255};
constexpr SDL_Color kLightGrey{250, 250, 250, 255};
constexpr SDL_Color kLogoGrey{245, 245, 245, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kComboText{20, 20, 20, 255};
constexpr int kComboDropDownHeight = 150;
constexpr Uint32 kRepeatDelay = 350;
constexpr Uint32 kRepeatInterval = 80;

// The pictures live in data/images under the working directory.
std::string imagePath(const char* file) { return std::string("data/images/") + file; }

// A surface that failed to load is released and the field stays null.
cairo_surface_t* loadFlag(const char* file) {
  // cairo returns an error surface rather than null when the file cannot be read, so its status
  // decides whether it is kept.
  cairo_surface_t* surface = cairo_image_surface_create_from_png(imagePath(file).c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  return nullptr;
}

// Builds the controls onto one root window.
class ControlBuilder {
 public:
  // Each helper creates one control on the root through addChild and returns it; tooltips are
  // translated inside the helpers, while button and label texts arrive already translated or are
  // passed as they are.
  ControlBuilder(GuiWindow* root, SDL_Renderer* renderer) : mRoot(root), mRenderer(renderer) {}

  GuiButton* button(int id, int x, int y, int w, int h, const std::string& label,
                    const char* tooltip) {
    auto* button = mRoot->addChild(
        new GuiButton(mRoot, id, x, y, w, h, kPanelGrey, label, GuiDefaultFont, 0));
    button->setTooltip(_(tooltip));
    return button;
  }

  GuiImageButton* imageButton(int id, int x, int y, int w, int h, const char* image,
                              const char* tooltip, bool repeat) {
    auto* button = mRoot->addChild(new GuiImageButton(
        mRoot, id, x, y, w, h, kPanelGrey, mRenderer, repeat ? GuiButton::kAutoRepeat : 0));
    // Delay and interval are set only on buttons created with auto-repeat.
    if (repeat) {
      button->repeatDelay = kRepeatDelay;
      button->repeatInterval = kRepeatInterval;
    }
    button->loadPNG(mRenderer, imagePath(image));
    button->setTooltip(_(tooltip));
    return button;
  }

  GuiComboBox* combo(int id, int x, int y, int w, int h, const char* tooltip) {
    auto* combo = mRoot->addChild(new GuiComboBox(mRoot, id, x, y, w, h, kPanelGrey, kComboText,
                                                  GuiDefaultFont, kComboDropDownHeight));
    combo->setTooltip(_(tooltip));
    return combo;
  }

  GuiLabel* label(int x, int y, int w, int h, const std::string& text,
                  SDL_Color bg = kPanelGrey, int flags = GuiLabel::kLeftAligned) {
    return mRoot->addChild(new GuiLabel(mRoot, -1, x, y, w, h, bg, text, GuiDefaultFont, flags));
  }

  GuiCheckBox* checkBox(int id, int y, const char* text, const char* tooltip) {
    // Every check box sits at x 870 with the same 220 x 24 size, so only its y is given; both text
    // and tooltip are translated here.
    auto* box = mRoot->addChild(
        new GuiCheckBox(mRoot, id, 870, y, 220, 24, kPanelGrey, _(text), GuiDefaultFont, 0));
    box->setTooltip(_(tooltip));
    return box;
  }

  GuiTextCtrl* angleInput(int id, int x, const char* tooltip) {
    // The three angle inputs share y 152 and a 48 x 24 size; only x differs.
    auto* input =
        mRoot->addChild(new GuiTextCtrl(mRoot, id, x, 152, 48, 24, kWhite, GuiDefaultFace, 0));
    input->setTooltip(_(tooltip));
    return input;
  }

 private:
  GuiWindow* mRoot;
  SDL_Renderer* mRenderer;
};

}  // namespace

void TrelvanoEngine::attach(AppWindow* window, bool fullscreen) {
  mWindow = window;
  mWindowExpanded = fullscreen;
  // Window and fullscreen flag are stored even when there is no main window; then nothing else is
  // built.
  if (!window || !window->main_window) return;
  if (window->window) SDL_SetWindowMinimumSize(window->window, 850, 650);
  GuiWindow* root = window->main_window;
  root->bgColor = kPanelGrey;
  root->invalidate();
  ControlBuilder make(root, window->renderer);

  // Top row.
  mOpen = make.button(ID_OPEN, 8, 8, 90, 26, _("Open GPX"), "Open a GPX track file");
  // "<", ">", "+" and "-" are passed untranslated; the other button texts go through _.
  mPrevious = make.button(ID_PREVIOUS_TRACK, 106, 8, 32, 26, "<", "Select the previous track");
  mTrackChoice = make.combo(ID_TRACK_CHOICE, 146, 8, 260, 26, "Select a track from the GPX file");
  mNext = make.button(ID_NEXT_TRACK, 414, 8, 32, 26, ">", "Select the next track");
  make.button(ID_ZOOM_IN, 464, 8, 34, 26, "+", "Zoom in");
  make.button(ID_ZOOM_OUT, 506, 8, 34, 26, "-", "Zoom out");
  make.button(ID_RESET_VIEW, 548, 8, 70, 26, _("Reset"), "Reset the map view");

  // Left column: logo and statistics panel.
  auto* logo = root->addChild(new GuiImagePanel(root, -1, 15, 48, 190, 47, kLogoGrey));
  logo->loadPNG(window->renderer, imagePath("logo.png"));
  mInfoTree = root->addChild(new GuiTreeListCtrl(root, -1, 10, 102, 320, 592, kLightGrey,
                                                 GuiDefaultFont));
  mInfoTree->addColumn(_("Parameter"), 160);
  mInfoTree->addColumn(_("Value"), 156);

  // Right column: cursor.
  make.label(870, 52, 62, 24, _("Cursor"));
  mCursorMode = make.combo(ID_CURSOR_MODE, 946, 52, 154, 24,
                           "Choose how the cursor moves along the track");
  // The item ids 0 and 1 follow the order of the labels.
  mCursorMode->addItem(0, _("Waypoint"));
  mCursorMode->addItem(1, _("Free"));
  mCursorMode->setSelectedIndex(0, false);
  make.imageButton(ID_CURSOR_PREVIOUS, 870, 82, 32, 30, "cursor_prev.png",
                   "Move the cursor backward", true);
  make.imageButton(ID_CURSOR_NEXT, 906, 82, 32, 30, "cursor_next.png", "Move the cursor forward",
                   true);
  make.imageButton(ID_CURSOR_HOME, 942, 82, 32, 30, "signpost.png",
                   "Jump to the start of the track", false);
  make.imageButton(ID_CURSOR_END, 978, 82, 32, 30, "mini_finish.png",
                   "Jump to the end of the track", false);
  make.imageButton(ID_ZOOM_IN, 1014, 82, 32, 30, "zoom_in.png", "Zoom in", false);
  make.imageButton(ID_ZOOM_OUT, 1050, 82, 32, 30, "zoom_out.png", "Zoom out", false);

  // Angles.
  make.label(870, 126, 62, 24, _("Angle"));
  mPerspective = make.combo(ID_PERSPECTIVE, 936, 126, 154, 24,
                            "Select a predefined map perspective");
  const char* perspectives[] = {"Reset", "North-side", "East-side", "South-side", "West-side",
                                "Custom"};
  // Each perspective's item id is its index in this array, so 0 is "Reset" and 5 is "Custom".
  for (int i = 0; i < 6; ++i) mPerspective->addItem(i, _(perspectives[i]));
  mPerspective->setSelectedIndex(0, false);
  make.label(870, 154, 18, 22, "X", kLightGrey, 0);
  mAngleXInput = make.angleInput(ID_ANGLE_X, 888, "Enter the X rotation angle");
  make.label(944, 154, 18, 22, "Y", kLightGrey, 0);
  mAngleYInput = make.angleInput(ID_ANGLE_Y, 962, "Enter the Y rotation angle");
  make.label(1018, 154, 18, 22, "Z", kLightGrey, 0);
  mAngleZInput = make.angleInput(ID_ANGLE_Z, 1036, "Enter the Z rotation angle");
  // Called after all three inputs exist, so each can receive its text.
  updateAngleInputs();
  const char* rotateImages[] = {"angle_x_left.png", "angle_x_right.png", "angle_y_left.png",
                                "angle_y_right.png", "angle_z_left.png", "angle_z_right.png"};
  // Ids run from ID_ROTATE_X_LEFT in the order of rotateImages, so those ids must be consecutive
  // in that order; even indexes turn counterclockwise, and the buttons step 36 px, from x 870 to
  // 1050.
  for (int i = 0; i < 6; ++i) {
    make.imageButton(ID_ROTATE_X_LEFT + i, 870 + 36 * i, 178, 32, 24, rotateImages[i],
                     i % 2 == 0 ? "Rotate counterclockwise" : "Rotate clockwise", true);
  }

  // Markers and options.
  make.label(870, 238, 220, 24, _("Options"));
  make.imageButton(ID_SET_MARK_A, 870, 206, 68, 24, "flag_mark_a.png",
                   "Set analysis marker A at the cursor", false);
  make.imageButton(ID_SET_MARK_B, 944, 206, 68, 24, "flag_mark_b.png",
                   "Set analysis marker B at the cursor", false);
  make.button(ID_CENTER_VIEW, 1018, 206, 72, 24, _("Center"), "Center the map on the cursor");
  mCenterCursor = make.checkBox(ID_CENTER_CURSOR, 270, "Center cursor",
                                "Keep the cursor centered and zoom around it");
  mFollowDirection = make.checkBox(ID_FOLLOW_DIRECTION, 298, "Follow direction",
                                   "Rotate the view to follow the travel direction");
  mShowWaypoints =
      make.checkBox(ID_SHOW_WAYPOINTS, 326, "Waypoints", "Show or hide track waypoints");
  mShowHeight = make.checkBox(ID_SHOW_HEIGHT, 354, "Height", "Show or hide the elevation profile");
  mShowDirect = make.checkBox(ID_SHOW_DIRECT, 382, "Direct line",
                              "Show or hide the direct line between markers A and B");
  // Each binding writes the engine field when its box is toggled and then runs that box's side
  // effects.
  bindOption(mCenterCursor, &mCenterCursorEnabled);
  bindOption(mFollowDirection, &mFollowDirectionEnabled);
  bindOption(mShowWaypoints, &mShowWaypointsEnabled);
  bindOption(mShowHeight, &mShowHeightEnabled);
  bindOption(mShowDirect, &mShowDirectEnabled);

  // Statistics graph and map.
  make.label(870, 422, 220, 24, _("Statistics"));
  mStatChoice = make.combo(ID_STAT_CHOICE, 870, 454, 220, 26,
                           "Choose the data shown in the statistics graph");
  mStatChoice->addItem(0, _("Height"));
  mStatChoice->addItem(1, _("Speed"));
  mStatChoice->addItem(2, _("Height + km/h"));
  mStatChoice->setSelectedIndex(0, false);
  make.label(870, 494, 78, 24, _("Map"));
  make.button(ID_OPEN_MAP, 952, 494, 138, 24, _("Open OSM"), "Open an OpenStreetMap file");
  mShowMap = make.checkBox(ID_SHOW_MAP, 524, "OSM background",
                           "Show or hide the OpenStreetMap background");
  // The map box starts pressed and is repainted before it is bound.
  mShowMap->pressed = true;
  mShowMap->invalidate();
  bindOption(mShowMap, &mShowMapEnabled);
  // A long map name is shortened from the left: the way count stays.
  mMapInfo = make.label(870, 554, 220, 38, _("No map loaded"), kLightGrey,
                        GuiLabel::kLeftAligned | GuiLabel::kPathEllipsis);
  mMaximize = make.button(ID_MAXIMIZE_WINDOW, 870, 598, 220, 24, _("Fit window to screen"),
                          "Fit the window to the available screen area");

  // Track view, graph and status line.
  mCanvas = root->addChild(new GuiCairoPanel(root, -1, 340, 42, 520, 522, kWhite, window->renderer));
  mStatCanvas =
      root->addChild(new GuiCairoPanel(root, -1, 340, 564, 520, 130, kWhite, window->renderer));
  // The layout sizes both panels every frame; they do not stretch by
  // themselves when the window changes.
  // Both are redrawn only when what they show changes, and uploaded only
  // then.
  for (GuiCairoPanel* panel : {mCanvas, mStatCanvas}) {
    panel->stretchX = panel->stretchY = false;
    panel->uploadOnlyWhenChanged = true;
  }
  mStatus = make.label(8, 698, 1084, 22, _("Open a GPX file to begin"));
  // A status text stored before the label existed is shown now.
  if (!mStatusText.empty()) {
    setStatus(mStatusText);  // a status set before the window existed
  }

  // Each flag stays null when its picture cannot be loaded.
  mFlagStart = loadFlag("flag_start.png");
  mFlagFinish = loadFlag("flag_finish.png");
  mFlagA = loadFlag("flag_mark_a.png");
  mFlagB = loadFlag("flag_mark_b.png");

  // Records every child whose left edge is at x 870 or more, the right column, together with that
  // starting x.
  for (GuiObject* child : root->children) {
    if (child->x >= 870) mRightControls.emplace_back(child, child->x);
  }
  updateMaximizeLabel();
}

void TrelvanoEngine::bindOption(GuiCheckBox* box, bool* value) {
  // Null arguments are ignored. The listener keeps the pointer, so the bool must live as long as
  // the box can be toggled; here each one is a field of the engine.
  if (!box || !value) return;
  box->toggleListeners.push_back([this, value](GuiButton* button, bool checked) {
    *value = checked;
    applyOptionSideEffects(button->id, checked);
  });
}

// Flips the value, shows it on the box and runs the side effects directly, without going through
// the box's toggle listeners.
void TrelvanoEngine::toggleOption(GuiCheckBox* box, bool& value) {
  if (!box) return;
  value = !value;
  box->pressed = value;
  box->invalidate();
  applyOptionSideEffects(box->id, value);
}

void TrelvanoEngine::applyOptionSideEffects(int id, bool enabled) {
  // Switching centring off has no side effect; switching it on centres on the cursor at once.
  if (id == ID_CENTER_CURSOR && enabled) centerOnCursor();
  if (id == ID_FOLLOW_DIRECTION) {
    // Turning the view with the track leaves the free cursor, as every
    // other turn of the view does; setCursor then turns and centres it.
    if (enabled && mFreeCursorMode) {
      setCursor(mCursor);
      return;
    }
    // Otherwise the view's direction is recomputed both when following is switched on and when it
    // is switched off, and it is centred only when switched on.
    updateDirection();
    if (enabled) centerOnCursor();
  }
}
