// Helpers the track file readers share: building the model, times as
// text, and messages that say format, fault and place.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Gpx.h"
#include "Track.h"
#include "TrackReadResult.h"
#include "WayPoint.h"

namespace trackread {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long daysFromCivil(long year, unsigned month, unsigned day);
// "2019-05-01T08:15:30Z" for seconds since the Unix epoch (UTC).
std::string isoTimeText(long second);
// Sets both the second and its text on the point.
void setPointTime(WayPoint& point, long second);

// "FORMAT: WHAT (WHERE)" with translated parts; `where` may be empty.
std::string readError(const char* format, const std::string& what, const std::string& where);
// Translated "line N" and "byte N".
std::string atLine(size_t line);
std::string atByte(size_t offset);

// The result for a file that failed: no document, the message.
TrackReadResult failure(std::string message);
// The result for a document: when it holds no point at all, a failure
// saying so (or `message` when there is one); otherwise the document with
// `message` as the warning.
TrackReadResult finish(std::unique_ptr<Gpx> gpx, const char* format, std::string message);

// A whole text as a finite number (the C locale's way, whatever the
// program's locale); false for anything else.
bool parseNumber(std::string_view text, double& value);

// A track of a single way point named "WP: NAME", as the GPX reader makes
// of a <wpt>.
Track* wayPointTrack(WayPoint* point, const std::string& name);

// True for a latitude and longitude that are numbers within their ranges.
bool validPosition(double latitude, double longitude);

}  // namespace trackread
