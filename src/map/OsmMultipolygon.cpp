/*
 * Builds the closed rings of a multi-way area and a label point inside it. joinOsmRings first
 * keeps every member that closes on itself as a ring. It then indexes the remaining open members
 * by both end points in a hash map keyed by the exact coordinate bits, and grows chains through
 * that map until each chain returns to its start. osmInteriorPoint takes the rings by their `ends`
 * offsets, picks the largest one by shoelace area, and scans a few lines of latitude across it.
 */
#include "OsmMultipolygon.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// Exact comparison: end points that differ in the last bit do not join, while 0 and -0 compare
// equal here.
bool samePoint(const OsmPoint& a, const OsmPoint& b) {
  return a.latitude == b.latitude && a.longitude == b.longitude;
}

// Joins end points that are the same place: the exact bits of both
// coordinates (0 and -0 made one).
struct PointKey {
  uint64_t latitude, longitude;
  bool operator==(const PointKey& other) const {
    return latitude == other.latitude && longitude == other.longitude;
  }
};

PointKey keyOf(const OsmPoint& point) {
  PointKey key;
  // 0 == -0 is true, so a negative zero becomes +0.0 and gets the same bits as +0, matching what
  // samePoint treats as equal.
  const double latitude = point.latitude == 0 ? 0.0 : point.latitude;
  const double longitude = point.longitude == 0 ? 0.0 : point.longitude;
  std::memcpy(&key.latitude, &latitude, sizeof latitude);
  std::memcpy(&key.longitude, &longitude, sizeof longitude);
  return key;
}

struct PointKeyHash {
  size_t operator()(const PointKey& key) const {
    uint64_t x = key.latitude * 0x9E3779B97F4A7C15ull ^ (key.longitude + 0x632BE59BD9B4E019ull);
    x = (x ^ (x >> 31)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(x ^ (x >> 29));
  }
};

// A closed ring needs three corners and its first point again.
constexpr size_t kMinRingPoints = 4;

// `ends` holds the running total of points, so each ring ends where the next begins.
void addRing(OsmRings& rings, const OsmPoint* data, size_t size) {
  rings.points.insert(rings.points.end(), data, data + size);
  rings.ends.push_back(static_cast<uint32_t>(rings.points.size()));
}

}  // namespace

OsmRings joinOsmRings(const std::vector<OsmPointSpan>& members) {
  OsmRings rings;
  std::vector<size_t> open;
  for (size_t i = 0; i < members.size(); ++i) {
    const OsmPointSpan& member = members[i];
    // A member with fewer than two points cannot be a ring or join a chain.
    if (member.size < 2) {
      ++rings.openMembers;
    } else if (samePoint(member.data[0], member.data[member.size - 1])) {
      // A self-closed member such as A,B,A has fewer than three corners and is counted as open
      // rather than drawn.
      if (member.size >= kMinRingPoints) {
        addRing(rings, member.data, member.size);
      } else {
        ++rings.openMembers;
      }
    } else {
      open.push_back(i);
    }
  }
  if (open.empty()) return rings;

  // Open members by their end points.
  std::unordered_map<PointKey, std::vector<size_t>, PointKeyHash> atEnd;
  for (size_t index : open) {
    const OsmPointSpan& member = members[index];
    // Each open member is listed under both its first and last point, so a chain can reach it from
    // either end.
    atEnd[keyOf(member.data[0])].push_back(index);
    atEnd[keyOf(member.data[member.size - 1])].push_back(index);
  }
  std::vector<bool> used(members.size(), false);
  std::vector<OsmPoint> chain;
  for (size_t first : open) {
    if (used[first]) continue;
    used[first] = true;
    const OsmPointSpan& start = members[first];
    chain.assign(start.data, start.data + start.size);
    size_t count = 1;
    bool closed = false;
    for (;;) {
      // The size check keeps a chain like A,B,A (two members A-B and B-A) from counting as closed.
      if (chain.size() >= kMinRingPoints && samePoint(chain.front(), chain.back())) {
        closed = true;
        break;
      }
      const auto found = atEnd.find(keyOf(chain.back()));
      size_t next = members.size();
      if (found != atEnd.end()) {
        // The first unused member at this end point is taken, in the order members were listed;
        // the starting member is already marked used.
        for (size_t candidate : found->second) {
          if (!used[candidate]) {
            next = candidate;
            break;
          }
        }
      }
      if (next == members.size()) break;
      used[next] = true;
      ++count;
      const OsmPointSpan& member = members[next];
      // The member continues the chain forwards when it starts at the chain's end, otherwise it is
      // walked backwards; the shared point is skipped either way. Example: chain ends at B and
      // member is C,X,B, so k runs from 1 down to 0 and appends X, C.
      if (samePoint(member.data[0], chain.back())) {
        chain.insert(chain.end(), member.data + 1, member.data + member.size);
      } else {
        for (size_t k = member.size - 1; k-- > 0;) chain.push_back(member.data[k]);
      }
    }
    if (closed) {
      addRing(rings, chain.data(), chain.size());
    } else {
      // Every member taken into a chain that never closed is counted, not just the first.
      rings.openMembers += count;
    }
  }
  return rings;
}

OsmPoint osmInteriorPoint(const std::vector<OsmPoint>& points, const std::vector<uint32_t>& ends) {
  // Without rings there is no area, and the result is the point 0,0.
  if (points.empty() || ends.empty()) return {};
  // The largest ring by the area its corners enclose.
  size_t largestBegin = 0, largestEnd = ends[0];
  // Starting below zero means the first ring is chosen even when its area is 0.
  double largestArea = -1;
  for (size_t r = 0, begin = 0; r < ends.size(); begin = ends[r], ++r) {
    double twiceArea = 0;
    // Shoelace sum; the repeated closing point supplies the last edge. Example:
    // (0,0),(0,1),(1,1),(1,0),(0,0) gives 2, twice the area of 1.
    for (size_t i = begin; i + 1 < ends[r]; ++i) {
      twiceArea += points[i].longitude * points[i + 1].latitude -
                   points[i + 1].longitude * points[i].latitude;
    }
    if (std::fabs(twiceArea) > largestArea) {
      largestArea = std::fabs(twiceArea);
      largestBegin = begin;
      largestEnd = ends[r];
    }
  }
  double south = points[largestBegin].latitude, north = south;
  for (size_t i = largestBegin; i < largestEnd; ++i) {
    south = std::min(south, points[i].latitude);
    north = std::max(north, points[i].latitude);
  }

  OsmPoint best{};
  double bestWidth = -1;
  std::vector<double> crossings;
  // The middle line is tried first, and a later line only wins with a strictly wider stretch.
  for (const double fraction : {0.5, 0.3, 0.7, 0.15, 0.85}) {
    const double latitude = south + (north - south) * fraction;
    crossings.clear();
    // Where the edges of all rings cross the line (half-open edges, so a
    // corner on the line counts once).
    for (size_t r = 0, begin = 0; r < ends.size(); begin = ends[r], ++r) {
      for (size_t i = begin; i + 1 < ends[r]; ++i) {
        const OsmPoint& a = points[i];
        const OsmPoint& b = points[i + 1];
        // An edge counts only when its ends lie on different sides. This also skips horizontal
        // edges, so the division below never divides by zero.
        if ((a.latitude <= latitude) == (b.latitude <= latitude)) continue;
        const double t = (latitude - a.latitude) / (b.latitude - a.latitude);
        crossings.push_back(a.longitude + t * (b.longitude - a.longitude));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    // Even-odd: the stretches from each odd crossing to the next lie inside.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const double width = crossings[i + 1] - crossings[i];
      if (width > bestWidth) {
        bestWidth = width;
        best = {latitude, (crossings[i] + crossings[i + 1]) / 2};
      }
    }
  }
  // Zero-width stretches, and results made non-finite by extreme input, fall through to the mean.
  if (bestWidth > 0 && std::isfinite(best.latitude) && std::isfinite(best.longitude)) return best;

  // A ring without inside: the mean of its corners (the closing point once).
  double latitude = 0, longitude = 0;
  // The repeated closing point is left out: a ring of 5 points gives 4 corners. A ring of one
  // point uses count 1 to avoid dividing by zero.
  const size_t count = largestEnd - largestBegin > 1 ? largestEnd - largestBegin - 1 : 1;
  for (size_t i = largestBegin; i < largestBegin + count; ++i) {
    latitude += points[i].latitude;
    longitude += points[i].longitude;
  }
  return {latitude / count, longitude / count};
}
