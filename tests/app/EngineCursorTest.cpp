/*
 * Checks the engine's cursor over a shown track: moves clamped to its way points, the A and B
 * marks and the section they describe in the status line, a free cursor that follows clicks
 * instead of way points, and picking the nearest way point by a click.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

using apptest::EngineTest;
using apptest::makeTrack;

class EngineCursor : public EngineTest {};

TEST_F(EngineCursor, MovesAreClampedToTheTrack) {
  show({makeTrack({{47.0, 11.0, 500, 0}, {47.01, 11.0, 510, 10}, {47.02, 11.0, 520, 20}})});
  // Index -1 is clamped to 0 and 10 to 2, the last of three points; the status line counts from 1
  // ("point 3/3") and shows that point's 520 m.
  engine.moveCursor(-1);
  EXPECT_EQ(engine.mCursor, 0);
  engine.moveCursor(10);
  EXPECT_EQ(engine.mCursor, 2);
  EXPECT_EQ(engine.lastWaypoint(), 2);
  EXPECT_EQ(engine.statusText(), "walk.gpx  |  point 3/3  |  520 m");
}

TEST_F(EngineCursor, MarkersAndTheSectionInTheStatusLine) {
  Track* track = makeTrack({});
  for (int i = 0; i < 8; ++i) {
    auto* point = new WayPoint();
    point->setLatitude(47.0 + i * 0.001);
    point->setLongitude(11.0);
    point->setElevation(500);
    // The first four points share second 100 and the rest get 100 + i * 10, so points 2 (second
    // 100) and 5 (second 150) lie 50 s apart.
    point->setSecond(i < 4 ? 100 : 100 + i * 10);
    track->addWayPoint(point);
  }
  show({track});
  // setMark(true) puts A at the cursor and setMark(false) puts B there; A at 5 after B at 2 still
  // yields the section from index 2 to 5, shown 1-based as "A: 6  B: 3".
  engine.setCursor(5);
  engine.setMark(true);
  engine.setCursor(2);
  engine.setMark(false);
  EXPECT_EQ(engine.mMarkA, 5);
  EXPECT_EQ(engine.mMarkB, 2);
  const double metres = TrelvanoEngine::trackDistance(track, 2, 5);
  EXPECT_EQ(engine.statusText(), "walk.gpx  |  point 3/8  |  500 m  |  A: 6  B: 3  |  A-B: " +
                                     std::to_string(std::lround(metres)) + " m, 50 s");

  // With the cursor still at 2, A moves onto B, and the status line then shows no seconds for the
  // section.
  engine.setMark(true);  // A on B: an empty section, no seconds
  EXPECT_EQ(engine.statusText(), "walk.gpx  |  point 3/8  |  500 m  |  A: 3  B: 3  |  A-B: 0 m");
}

TEST_F(EngineCursor, FreeCursorMode) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.1, 11.1, 500, 10}});
  show({track});
  // Entering free mode resets the rotation to 0, turns off following the direction and starts at
  // the first way point's latitude, 47.0.
  engine.mAngleZ = 90;
  engine.mFollowDirectionEnabled = true;
  engine.setFreeCursorMode(true);
  EXPECT_TRUE(engine.mFreeCursorMode);
  EXPECT_EQ(engine.mAngleZ, 0);
  EXPECT_FALSE(engine.mFollowDirectionEnabled);
  EXPECT_DOUBLE_EQ(engine.mFreeCursorLatitude, 47.0);

  // Marks are refused in free mode: A keeps -1 and the status line says why.
  engine.setMark(true);
  EXPECT_EQ(engine.mMarkA, -1);
  EXPECT_EQ(engine.statusText(), "Marks require the waypoint cursor");

  // A click in the canvas centre is the box's centre.
  engine.setFreeCursorPosition(engine.canvasLeft() + 260, engine.canvasTop() + 261);
  // The box spans 47.0 to 47.1 and 11.0 to 11.1, so its centre is 47.05, 11.05.
  EXPECT_NEAR(engine.mFreeCursorLatitude, 47.05, 1e-9);
  EXPECT_NEAR(engine.mFreeCursorLongitude, 11.05, 1e-9);
  EXPECT_EQ(engine.statusText(), "walk.gpx  |  free cursor  |  47.050000, 11.050000");

  engine.setCursor(1);
  EXPECT_FALSE(engine.mFreeCursorMode) << "a way point cursor ends free mode";
}

TEST_F(EngineCursor, FreeModeNeedsATrack) {
  // With no track shown the request is refused and the flag stays false.
  engine.setFreeCursorMode(true);
  EXPECT_FALSE(engine.mFreeCursorMode);
}

TEST_F(EngineCursor, ClickSelectsTheNearestPointLowerIndexOnATie) {
  Track* track = makeTrack({{47.0, 11.0, 500, 0}, {47.0, 11.1, 500, 10}, {47.1, 11.05, 500, 20}});
  show({track});
  double x0, y0, x1, y1;
  // The projected coordinates are relative to the canvas, which is why the clicks below add
  // canvasLeft and canvasTop.
  engine.project(track, track->getWayPoint(0), x0, y0, true);
  engine.project(track, track->getWayPoint(1), x1, y1, true);
  // Points 0 and 1 share latitude 47.0; a click halfway between them is a tie, and the lower index
  // 0 wins.
  engine.selectNearestWaypoint(engine.canvasLeft() + static_cast<int>((x0 + x1) / 2),
                               engine.canvasTop() + static_cast<int>(y0));
  EXPECT_EQ(engine.mCursor, 0);
  // A click a few pixels off point 1 selects it.
  engine.selectNearestWaypoint(engine.canvasLeft() + static_cast<int>(x1) + 3,
                               engine.canvasTop() + static_cast<int>(y1) - 2);
  EXPECT_EQ(engine.mCursor, 1);
}
