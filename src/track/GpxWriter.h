// Writing a track, or a part of it, as a GPX 1.1 document: positions,
// heights and times as they are, sensor values as Garmin's
// TrackPointExtension (v1: gpxtpx:atemp, gpxtpx:hr, gpxtpx:cad) and power
// as <power> in the point's extensions, as most training tools read them.
#pragma once

#include <string>

class Track;

// The GPX text of the points first..last (inclusive) of the track.
std::string GpxTextOf(const Track& track, long first, long last);

// Writes the text into `path` through a temporary file beside it, so that
// a failed write never leaves a half file or touches an existing one.
// False with `error` set when the file could not be written.
bool WriteGpxFile(const std::string& path, const Track& track, long first, long last,
                  std::string& error);
