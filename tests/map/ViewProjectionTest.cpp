#include <gtest/gtest.h>

#include "Geodesy.h"
#include "TestViews.h"
#include "ViewProjection.h"

namespace {

// A 0.1 x 0.1 degree box on a 556 x 356 canvas: 500 x 300 pixels inside the
// margin, so latitude decides the scale (300 / 0.1 = 3000 px per degree).
ViewParameters boxView() { return testviews::boxView(556, 356); }

}  // namespace

TEST(ViewProjection, FitsTheBoxNorthUp) {
  const ViewProjection projection(boxView());
  EXPECT_NEAR(projection.scale(), 3000, 1e-6);
  double x, y;
  projection.project(47.05, 11.05, 0, x, y);
  EXPECT_NEAR(x, 278, 1e-9);
  EXPECT_NEAR(y, 178, 1e-9);
  projection.project(47.1, 11.0, 0, x, y);
  EXPECT_NEAR(x, 278 - 150, 1e-9) << "west of the centre: same scale as latitude";
  EXPECT_NEAR(y, 178 - 150, 1e-9) << "north is up";
}

TEST(ViewProjection, DegenerateBoxes) {
  ViewParameters view = boxView();
  view.maxLatitude = view.minLatitude;  // all points on one latitude
  const ViewProjection flat(view);
  EXPECT_NEAR(flat.scale(), 500 / 0.1, 1e-6) << "longitude decides";

  view.maxLongitude = view.minLongitude;  // a single point
  view.panX = 7;
  view.panY = -3;
  const ViewProjection point(view);
  double x, y;
  point.project(47.0, 11.0, 0, x, y);
  EXPECT_DOUBLE_EQ(x, 278 + 7);
  EXPECT_DOUBLE_EQ(y, 178 - 3);
  point.project(47.0, 11.0, 0, x, y, false);
  EXPECT_DOUBLE_EQ(x, 278) << "without pan";
}

TEST(ViewProjection, ZoomPanAndRotation) {
  ViewParameters view = boxView();
  view.zoom = 2;
  view.panX = 10;
  view.angleZ = 90;
  const ViewProjection projection(view);
  double x, y;
  // 0.01 degrees east of the centre: 60 px at zoom 2, turned to point down.
  projection.project(47.05, 11.06, 0, x, y);
  EXPECT_NEAR(x, 278 + 10, 1e-9);
  EXPECT_NEAR(y, 178 + 60, 1e-9);
  view.angleZ = 0;
  view.rotation = geodesy::kPi / 2;  // follow-direction turn adds to Z
  ViewProjection turned(view);
  turned.project(47.05, 11.06, 0, x, y);
  EXPECT_NEAR(y, 178 + 60, 1e-9);
}

TEST(ViewProjection, HeightsShowOnlyWhenTilted) {
  ViewParameters view = boxView();
  view.baseElevation = 500;
  double x, y, flatX, flatY;
  ViewProjection(view).project(47.05, 11.05, 1613.2, x, y);
  EXPECT_NEAR(y, 178, 1e-9) << "seen from above, height does not move a point";
  view.angleX = 90;
  ViewProjection(view).project(47.05, 11.05, 500, flatX, flatY);
  ViewProjection(view).project(47.05, 11.05, 500 + 1111.949266, x, y);
  // 1111.949266 m is 0.01 degrees of latitude on the 6371 km sphere: 30 px
  // at scale 3000, upwards.
  EXPECT_NEAR(flatY - y, 30, 1e-6);
  EXPECT_NEAR(x, flatX, 1e-9);
}
