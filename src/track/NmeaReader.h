// The NMEA 0183 reader: logs of GPS receivers, one sentence a line.
//
// GGA (position, height) and RMC (position, date) sentences of any talker
// (GP, GN, GL, ...) become the way points of one track; sentences of one
// moment (the same time of day) make one point. Checksums are verified:
// a sentence with a wrong one is skipped and the reader says so, with the
// line of the first. Without any RMC date the points keep their times of
// day only (seconds count from the first day of 1970, with no time text).
#pragma once

#include <cstddef>
#include <string>

#include "TrackReadResult.h"

// True when one of the first lines of the text is a GGA or RMC sentence.
bool LooksLikeNmea(const char* data, size_t size);

TrackReadResult ReadNmeaBuffer(const char* data, size_t size);
