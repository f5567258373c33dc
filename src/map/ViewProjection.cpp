#include "ViewProjection.h"

#include <algorithm>
#include <cmath>

ViewProjection::ViewProjection(const ViewParameters& view) {
  // Degrees of latitude and longitude get the same scale: the box fits the
  // canvas less its margin on the tighter axis. A box without extent on an
  // axis counts as 1e-12 degrees there.
  const double latScale =
      (view.height - kCanvasMargin) / std::max(1e-12, view.maxLatitude - view.minLatitude);
  const double lonScale =
      (view.width - kCanvasMargin) / std::max(1e-12, view.maxLongitude - view.minLongitude);
  mScale = view.zoom * std::min(lonScale, latScale);
  mHeightScale = mScale / geodesy::kMetresPerDegree;
  mCenterLatitude = (view.minLatitude + view.maxLatitude) / 2;
  mCenterLongitude = (view.minLongitude + view.maxLongitude) / 2;
  mBaseElevation = view.baseElevation;
  mHalfWidth = view.width / 2;
  mHalfHeight = view.height / 2;
  mPanX = view.panX;
  mPanY = view.panY;
  const double ax = geodesy::radians(view.angleX);
  const double ay = geodesy::radians(view.angleY);
  const double az = view.rotation + geodesy::radians(view.angleZ);
  mCosX = std::cos(ax);
  mSinX = std::sin(ax);
  mCosY = std::cos(ay);
  mSinY = std::sin(ay);
  mCosZ = std::cos(az);
  mSinZ = std::sin(az);
}
