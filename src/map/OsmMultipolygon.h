// Areas made of several ways: the member ways of a multipolygon (or
// boundary) relation joined end to end into closed rings, and a point
// inside the area for its label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "OsmMapReader.h"

// The points of one member way (not owned).
struct OsmPointSpan {
  const OsmPoint* data = nullptr;
  size_t size = 0;
};

struct OsmRings {
  // The closed rings one after the other; each ring ends with its first
  // point again.
  std::vector<OsmPoint> points;
  // Where each ring ends in `points` (one past its last point).
  std::vector<uint32_t> ends;
  // Member ways left over in chains that do not close.
  size_t openMembers = 0;
};

// Joins the member ways into closed rings: a way that closes itself is a
// ring of its own; the others are chained at equal end points, each taken
// in whichever direction continues the chain, in any order, until the chain
// comes back to its start. Chains that never close, and rings with fewer
// than three corners, are left out and counted in `openMembers`.
OsmRings joinOsmRings(const std::vector<OsmPointSpan>& members);

// A point inside the area that the rings enclose by the even-odd rule (so
// not in a hole), near the middle of the largest ring: the middle of the
// widest inside stretch of a few lines of latitude across that ring.
// `ends` as in OsmRings; the mean of the largest ring's corners when no
// stretch can be found.
OsmPoint osmInteriorPoint(const std::vector<OsmPoint>& points, const std::vector<uint32_t>& ends);
