// Compares two GPX documents field by field, for tests that read the same
// text in two ways.
#pragma once

#include <cmath>
#include <sstream>
#include <string>

#include "Gpx.h"
#include "Track.h"
#include "WayPoint.h"

namespace testing_gpx {

// Plain equality, except that two NaNs also count as the same, since NaN == NaN is false.
inline bool sameDouble(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// An empty text when both documents are identical, else the first difference.
inline std::string firstDifference(const Gpx* a, const Gpx* b) {
  // The checks run from the document level down to single points and stop at the first mismatch,
  // so the text names one difference only.
  std::ostringstream out;
  // Two null documents count as identical and give an empty text, but a single null is a
  // difference.
  if (!a || !b) {
    if (a != b) out << "one document is null";
    return out.str();
  }
  if (a->getCreator() != b->getCreator() || a->getVersion() != b->getVersion()) {
    out << "creator or version differ";
    return out.str();
  }
  // The bounds go through sameDouble, so two documents whose bounds are both NaN still match.
  if (!sameDouble(a->getMinLatitude(), b->getMinLatitude()) ||
      !sameDouble(a->getMinLongitude(), b->getMinLongitude()) ||
      !sameDouble(a->getMaxLatitude(), b->getMaxLatitude()) ||
      !sameDouble(a->getMaxLongitude(), b->getMaxLongitude())) {
    out << "bounds differ";
    return out.str();
  }
  if (a->getTrackCount() != b->getTrackCount()) {
    out << "track count " << a->getTrackCount() << " vs " << b->getTrackCount();
    return out.str();
  }
  // Tracks are paired by index, so the same tracks in another order are reported as a difference.
  for (long t = 0; t < a->getTrackCount(); ++t) {
    const Track* ta = a->getTrack(t);
    const Track* tb = b->getTrack(t);
    if (ta->getTrackName() != tb->getTrackName() || ta->getTrackNumber() != tb->getTrackNumber()) {
      out << "track " << t << ": \"" << ta->getTrackName() << "\" (" << ta->getTrackNumber()
          << ") vs \"" << tb->getTrackName() << "\" (" << tb->getTrackNumber() << ")";
      return out.str();
    }
    if (ta->getWayPointCount() != tb->getWayPointCount()) {
      out << "track " << t << ": " << ta->getWayPointCount() << " vs " << tb->getWayPointCount()
          << " points";
      return out.str();
    }
    // The point counts are already known to be equal here, so index p is valid in both tracks.
    for (long p = 0; p < ta->getWayPointCount(); ++p) {
      const WayPoint* pa = ta->getWayPoint(p);
      const WayPoint* pb = tb->getWayPoint(p);
      // The hasElevation flags must also agree, even where the two elevation values are equal.
      const bool same = sameDouble(pa->getLatitude(), pb->getLatitude()) &&
                        sameDouble(pa->getLongitude(), pb->getLongitude()) &&
                        sameDouble(pa->getElevation(), pb->getElevation()) &&
                        pa->hasElevation() == pb->hasElevation() &&
                        pa->getTime() == pb->getTime() && pa->getSecond() == pb->getSecond() &&
                        pa->getName() == pb->getName() && pa->getComment() == pb->getComment() &&
                        pa->getDescription() == pb->getDescription();
      if (!same) {
        // The text shows each point's fields except hasElevation, so a difference in that flag
        // alone prints two equal-looking tuples.
        out << "track " << t << " point " << p << ": (" << pa->getLatitude() << ", "
            << pa->getLongitude() << ", " << pa->getElevation() << ", \"" << pa->getTime()
            << "\", " << pa->getSecond() << ", \"" << pa->getName() << "\", \""
            << pa->getComment() << "\", \"" << pa->getDescription() << "\") vs ("
            << pb->getLatitude() << ", " << pb->getLongitude() << ", " << pb->getElevation()
            << ", \"" << pb->getTime() << "\", " << pb->getSecond() << ", \"" << pb->getName()
            << "\", \"" << pb->getComment() << "\", \"" << pb->getDescription() << "\")";
        return out.str();
      }
    }
  }
  // Reached only when every check passed, so the stream is still empty.
  return out.str();
}

}  // namespace testing_gpx
