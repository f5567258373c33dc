// The KML reader: paths and tracks of Google Earth and mapping tools.
//
// Each Placemark in any folder that holds a LineString or a gx:Track (also
// inside MultiGeometry or gx:MultiTrack, joined in order) becomes a track
// named after the placemark. gx:Track points get their times from the
// matching <when> and heart rate, cadence, power and temperature from the
// track's SimpleArrayData; coordinates keep their height when they give
// one. Point placemarks become way points, after all tracks, as GPX way
// points do.
#pragma once

#include "TrackReadResult.h"

TrackReadResult ReadKmlBuffer(const char* text);
