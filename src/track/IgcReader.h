// The IGC reader: flight recorder files of gliders and paragliders.
//
// The B records (fixes) become the way points of one track, named after
// the pilot when the header names one. Their times of day get the date of
// the HFDTE header (and count on across midnight). The height is the GPS
// altitude, or the pressure altitude when the fix has no GPS altitude.
// A B record that is malformed is skipped and reported with its line.
#pragma once

#include <cstddef>

#include "TrackReadResult.h"

// True when the text starts like an IGC file (an A record and an H record
// or a B record).
bool LooksLikeIgc(const char* data, size_t size);

TrackReadResult ReadIgcBuffer(const char* data, size_t size);
