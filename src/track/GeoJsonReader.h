// The GeoJSON reader: lines and places exported by mapping tools.
//
// LineString and MultiLineString geometries (one track each, the lines of
// a MultiLineString joined) and Point and MultiPoint geometries (way
// points, after all tracks) of features, feature collections and
// geometry collections; a feature's "name" property names them. The times
// of the points come from "coordinateProperties" ("times", or the older
// "coordTimes"), heart rate, cadence and power from its "heart", "cadence"
// and "power" lists, where a file has them. A text cut off keeps the
// complete points before the cut.
#pragma once

#include <cstddef>

#include "TrackReadResult.h"

TrackReadResult ReadGeoJsonBuffer(const char* data, size_t size);
