// The TCX reader: Training Center XML files of training software and
// watches.
//
// Each Activity (all its laps joined) and each Course becomes a track;
// every Trackpoint with a position becomes a way point with its time,
// altitude, heart rate, cadence and, from the activity extension (TPX),
// power and running cadence. Course points become way points of their
// own, as GPX way points do. Trackpoints without a position (heart rate
// only, or the seconds before a fix) are passed over.
#pragma once

#include <cstddef>

#include "TrackReadResult.h"

TrackReadResult ReadTcxBuffer(const char* text);
