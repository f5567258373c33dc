/*
 * Tests the engine's view on tracks made by makeTrack and shown with show(): the projection into
 * the 520 x 522 canvas, pan, zoom limits and zooming about a point, centring on the cursor,
 * rotation and preset perspectives, turning with the direction of travel, reset, calls made with
 * no track, and the typed angle inputs. Each test sets the engine's view fields directly or
 * through its methods, then reads back projected pixel positions, the fields themselves or the
 * status text. project() is called twice with the same position where a test needs a before and
 * after, so every change is measured by the same projection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "EngineFixture.h"
#include "GuiTextCtrl.h"

using apptest::EngineTest;
using apptest::makeTrack;

// The default canvas is 520 x 522: a 0.1 x 0.1 degree box fits 464 px on
// the tighter (horizontal) axis, 4640 px per degree at zoom 1.
class EngineView : public EngineTest {};

TEST_F(EngineView, ProjectsIntoTheCanvas) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 600, 10}});
  show({track});
  double x, y;
  engine.project(track, 47.05, 11.05, 500, x, y, true);
  EXPECT_NEAR(x, 260, 1e-9);
  EXPECT_NEAR(y, 261, 1e-9);
  engine.project(track, 47.1, 11.1, 500, x, y, true);
  EXPECT_NEAR(x, 260 + 232, 1e-6);
  EXPECT_NEAR(y, 261 - 232, 1e-6);
}

// With a single point the pan is added straight to the centre: 260 + 12 = 272 and 261 - 7 = 254.
// With the last argument false the pan is left out and x stays 260.
TEST_F(EngineView, OnePointTrackSitsInTheCentrePlusPan) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}});
  show({track});
  engine.mPanX = 12;
  engine.mPanY = -7;
  double x, y;
  engine.project(track, track->getWayPoint(0), x, y, true);
  EXPECT_DOUBLE_EQ(x, 272);
  EXPECT_DOUBLE_EQ(y, 254);
  engine.project(track, track->getWayPoint(0), x, y, false);
  EXPECT_DOUBLE_EQ(x, 260);
}

// No further show() call follows the new point, so the projection itself must pick up the larger
// box; the same position then sits closer to the centre.
TEST_F(EngineView, AddingPointsRecomputesTheBox) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}});
  show({track});
  double before, after, y;
  engine.project(track, 47.1, 11.1, 500, before, y, true);
  auto* far = new WayPoint();
  far->setLatitude(47.3);
  far->setLongitude(11.3);
  track->addWayPoint(far);
  engine.project(track, 47.1, 11.1, 500, after, y, true);
  EXPECT_LT(after, before) << "the box grew, so the same point moved towards the centre";
}

// At a tilt of 60 degrees the 1000 m rise lifts the point by more than 10 px, and only once
// heights are enabled.
TEST_F(EngineView, HeightShowsOnlyWhenEnabled) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 1500, 10}});
  show({track});
  engine.mAngleX = 60;
  double flatY, raisedY, x;
  engine.project(track, track->getWayPoint(1), x, flatY, true);
  engine.mShowHeightEnabled = true;
  engine.project(track, track->getWayPoint(1), x, raisedY, true);
  EXPECT_LT(raisedY, flatY - 10) << "1000 m up, seen tilted";
}

// Zoom is clamped to 0.05 to 50: forty-one steps of 1.25 would pass 50 and eighty of 0.8 would
// pass 0.05. The status text shows zoom in percent, 1.25 as "Zoom: 125%".
TEST_F(EngineView, ZoomStaysWithinItsLimits) {
  show({makeTrack({{47.0, 11.0, 500, 0}})});
  engine.zoomBy(1.25);
  EXPECT_DOUBLE_EQ(engine.mZoom, 1.25);
  EXPECT_EQ(engine.statusText(), "Zoom: 125%");
  for (int i = 0; i < 40; ++i) engine.zoomBy(1.25);
  EXPECT_DOUBLE_EQ(engine.mZoom, 50.0);
  EXPECT_EQ(engine.statusText(), "Zoom: 5000%");
  for (int i = 0; i < 80; ++i) engine.zoomBy(0.8);
  EXPECT_DOUBLE_EQ(engine.mZoom, 0.05);
  EXPECT_EQ(engine.statusText(), "Zoom: 5%");
}

// A position is projected, zoomed about its own pixel and projected again; it must not move. At
// the upper limit of 50, zoomAt leaves both zoom and pan alone, so no pan correction is applied
// without a real change of zoom.
TEST_F(EngineView, ZoomAtKeepsThePointUnderTheMouse) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}});
  show({track});
  double x0, y0;
  engine.project(track, 47.09, 11.01, 500, x0, y0, true);
  engine.zoomAt(1.5, x0, y0);
  double x1, y1;
  engine.project(track, 47.09, 11.01, 500, x1, y1, true);
  EXPECT_NEAR(x1, x0, 1e-6);
  EXPECT_NEAR(y1, y0, 1e-6);

  engine.mZoom = 50;
  const double panX = engine.mPanX, panY = engine.mPanY;
  engine.zoomAt(1.5, 0, 0);
  EXPECT_EQ(engine.mZoom, 50);
  EXPECT_EQ(engine.mPanX, panX) << "at the limit nothing moves";
  EXPECT_EQ(engine.mPanY, panY);
}

// At zoom 3, centerOnCursor must bring point 2 to the canvas centre (260, 261).
TEST_F(EngineView, CenterOnCursorPutsItInTheMiddle) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}, {47.02, 11.08, 500, 20}});
  show({track});
  engine.mZoom = 3;
  engine.setCursor(2);
  engine.centerOnCursor();
  double x, y;
  engine.project(track, track->getWayPoint(2), x, y, true);
  EXPECT_NEAR(x, 260, 1e-6);
  EXPECT_NEAR(y, 261, 1e-6);
}

// rotateAngle wraps into 0 to 359: 355 + 5 gives 0 and 0 - 5 gives 355. Perspectives 1 to 4 and 0
// zero angles X and Y and set Z to 180, 90, 0, 270 and 0; the custom perspective changes nothing.
TEST_F(EngineView, RotationAndPerspectives) {
  show({makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.0, 500, 10}})});
  engine.mAngleZ = 355;
  engine.rotateAngle(engine.mAngleZ, 5);
  EXPECT_EQ(engine.mAngleZ, 0);
  engine.rotateAngle(engine.mAngleX, -5);
  EXPECT_EQ(engine.mAngleX, 355);

  struct Case {
    int perspective, angleZ;
  } cases[] = {{1, 180}, {2, 90}, {3, 0}, {4, 270}, {0, 0}};
  for (const Case& c : cases) {
    engine.mAngleX = 30;
    engine.mAngleY = 40;
    engine.applyPerspective(c.perspective);
    EXPECT_EQ(engine.mAngleX, 0);
    EXPECT_EQ(engine.mAngleY, 0);
    EXPECT_EQ(engine.mAngleZ, c.angleZ) << "perspective " << c.perspective;
  }
  engine.mAngleZ = 33;
  engine.applyPerspective(TrelvanoEngine::kPerspectiveCustom);
  EXPECT_EQ(engine.mAngleZ, 33) << "custom keeps the angles set by hand";
}

// The track heads east from point 0, then north. With following on, the leaving segment at the
// cursor is turned to point up: point 1 ends straight above point 0.
TEST_F(EngineView, FollowDirectionTurnsTheLeavingSegmentUp) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.0, 11.1, 500, 10}, {47.1, 11.1, 500, 20}});
  show({track});
  engine.mFollowDirectionEnabled = true;
  engine.setCursor(0);  // heading east
  double x0, y0, x1, y1;
  engine.project(track, track->getWayPoint(0), x0, y0, true);
  engine.project(track, track->getWayPoint(1), x1, y1, true);
  EXPECT_NEAR(x1, x0, 1e-6);
  EXPECT_LT(y1, y0) << "the next point lies straight up";
  // Adding 4 pi before fmod keeps a negative rotation positive, so any whole turn reads as 0.
  engine.setCursor(2);  // the last point uses the last segment (north)
  EXPECT_NEAR(std::fmod(engine.mRotation + 4 * TrelvanoEngine::kPi, 2 * TrelvanoEngine::kPi), 0,
              1e-9);
  engine.mFollowDirectionEnabled = false;
  engine.updateDirection();
  EXPECT_EQ(engine.mRotation, 0);
}

// After resetView, zoom is 1, pan and angles are 0, rotation is 0 and the cursor is back on point
// 0.
TEST_F(EngineView, ResetViewRestoresEverything) {
  show({makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}})});
  engine.mZoom = 3;
  engine.mPanX = 40;
  engine.mAngleY = 20;
  engine.mRotation = 1;
  engine.setCursor(1);
  engine.resetView();
  EXPECT_EQ(engine.mZoom, 1);
  EXPECT_EQ(engine.mPanX, 0);
  EXPECT_EQ(engine.mAngleY, 0);
  EXPECT_EQ(engine.mRotation, 0);
  EXPECT_EQ(engine.mCursor, 0);
}

// With no document these calls change nothing: the cursor stays -1 and the pan 0.
TEST_F(EngineView, NothingHappensWithoutATrack) {
  engine.centerOnCursor();
  engine.resetView();
  engine.updateDirection();
  EXPECT_EQ(engine.mCursor, -1);
  EXPECT_EQ(engine.mPanX, 0);
}

// The angle inputs as the main window has them: typed texts applied with
// Enter, bad ones replaced by the angles in force.
TEST_F(EngineView, AngleInputs) {
  // The three inputs have no parent and are owned by the test; the engine only gets raw pointers,
  // and these are cleared at the end before the inputs are destroyed.
  show({makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}})});
  std::unique_ptr<GuiTextCtrl> x(new GuiTextCtrl(nullptr, ID_ANGLE_X, 0, 0, 48, 24,
                                                 SDL_Color{255, 255, 255, 255}, GuiDefaultFace, 0));
  std::unique_ptr<GuiTextCtrl> y(new GuiTextCtrl(nullptr, ID_ANGLE_Y, 0, 0, 48, 24,
                                                 SDL_Color{255, 255, 255, 255}, GuiDefaultFace, 0));
  std::unique_ptr<GuiTextCtrl> z(new GuiTextCtrl(nullptr, ID_ANGLE_Z, 0, 0, 48, 24,
                                                 SDL_Color{255, 255, 255, 255}, GuiDefaultFace, 0));
  engine.mAngleXInput = x.get();
  engine.mAngleYInput = y.get();
  engine.mAngleZInput = z.get();
  // Writes the angles in force into the inputs, so X reads "0" before anything is typed.
  engine.updateAngleInputs();
  EXPECT_EQ(x->text, "0");

  struct Case {
    const char *x, *y, *z;
    int angleX, angleY, angleZ;
    const char* status;
  } cases[] = {
      {"-5", " 90", "365", 355, 90, 5, "Angles applied: X 355\xC2\xB0, Y 90\xC2\xB0, Z 5\xC2\xB0"},
      {"10", "20a", "30", 10, 90, 5, "Invalid angle; enter a whole number and press Enter"},
      {"", "0", "0", 10, 90, 5, "Invalid angle; enter a whole number and press Enter"},
      {"45 ", "0", "0", 10, 90, 5, "Invalid angle; enter a whole number and press Enter"},
      {"720", "+1", "-0", 0, 1, 0, "Angles applied: X 0\xC2\xB0, Y 1\xC2\xB0, Z 0\xC2\xB0"},
  };
  // Inputs are read in the order X, Y, Z and reading stops at the first bad one. "-5" gives 355
  // and "365" gives 5, and a leading space is accepted. In case two, X 10 is applied, then "20a"
  // stops Z. An empty or "45 " X (trailing space) leaves all three as they were. "720", "+1" and
  // "-0" give 0, 1 and 0.
  for (const Case& c : cases) {
    x->setText(c.x);
    y->setText(c.y);
    z->setText(c.z);
    engine.applyAngleInputs();
    EXPECT_EQ(engine.mAngleX, c.angleX) << c.x;
    EXPECT_EQ(engine.mAngleY, c.angleY) << c.y;
    EXPECT_EQ(engine.mAngleZ, c.angleZ) << c.z;
    EXPECT_EQ(engine.statusText(), c.status);
    // The inputs always show the angles in force afterwards.
    EXPECT_EQ(x->text, std::to_string(engine.mAngleX));
    EXPECT_EQ(y->text, std::to_string(engine.mAngleY));
  }
  // Leaves no pointers to the inputs in the engine once they are destroyed.
  engine.mAngleXInput = engine.mAngleYInput = engine.mAngleZInput = nullptr;
}
