// The one mapping from geographic positions (latitude, longitude,
// elevation) to canvas pixels: fit the track's bounding box into the canvas,
// zoom, tilt about X and Y, turn about the screen normal, pan. The
// projection is parallel; "perspective" is a choice of angles. Heights
// rise in degrees of latitude (geodesy::kMetresPerDegree) above the height
// the track stands on.
#pragma once

#include "Geodesy.h"

struct ViewParameters {
  double width = 0;   // canvas size in pixels
  double height = 0;
  double zoom = 1;
  double panX = 0;    // pixels, added after rotation
  double panY = 0;
  double rotation = 0;  // radians about the screen normal (follow direction)
  int angleX = 0;       // whole degrees
  int angleY = 0;
  int angleZ = 0;
  // The track's box in degrees and the height it stands on (fitToTrack).
  double minLatitude = 0;
  double maxLatitude = 0;
  double minLongitude = 0;
  double maxLongitude = 0;
  double baseElevation = 0;
};

// Fits `view` to a track: the box of its positions and its base height, by
// the rules every drawing of the track shares (Geodesy.h).
template <typename Track>
void fitToTrack(ViewParameters& view, const Track& track) {
  const geodesy::ViewBox box = geodesy::viewBox(track);
  view.minLatitude = box.minLatitude;
  view.maxLatitude = box.maxLatitude;
  view.minLongitude = box.minLongitude;
  view.maxLongitude = box.maxLongitude;
  view.baseElevation = geodesy::baseElevation(track);
}

class ViewProjection {
 public:
  explicit ViewProjection(const ViewParameters& view);

  // Canvas coordinates of a position (origin at the canvas's top left).
  void project(double latitude, double longitude, double elevation, double& x, double& y,
               bool includePan = true) const {
    const double px = (longitude - mCenterLongitude) * mScale;
    const double py = -(latitude - mCenterLatitude) * mScale;
    const double pz = (elevation - mBaseElevation) * mHeightScale;
    const double py1 = mCosX * py - mSinX * pz;
    const double pz1 = mSinX * py + mCosX * pz;
    const double px2 = mCosY * px + mSinY * pz1;
    x = mHalfWidth + mCosZ * px2 - mSinZ * py1;
    y = mHalfHeight + mSinZ * px2 + mCosZ * py1;
    if (includePan) {
      x += mPanX;
      y += mPanY;
    }
  }

  // Pixels per degree at the current zoom.
  double scale() const { return mScale; }

  static constexpr double kCanvasMargin = 56;  // 28 pixels on each side

 private:
  double mScale;
  double mHeightScale;
  double mCenterLatitude, mCenterLongitude, mBaseElevation;
  double mHalfWidth, mHalfHeight, mPanX, mPanY;
  double mCosX, mSinX, mCosY, mSinY, mCosZ, mSinZ;
};
