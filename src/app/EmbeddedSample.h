// The sample walk shown when the program starts without a track
// (data/sample/sample.gpx, linked into the program by the build): one GPX
// text ending in a NUL byte.
#pragma once

#include <cstddef>

extern "C" const unsigned char sample_gpx[];
extern "C" const unsigned char sample_gpx_end[];

// The text's length in bytes, the NUL included.
inline size_t embeddedSampleSize() { return size_t(sample_gpx_end - sample_gpx); }
