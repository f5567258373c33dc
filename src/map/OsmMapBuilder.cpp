/*
 * Turns a stream of OSM XML tags into drawable features in one pass: take dispatches each tag by
 * its name and the open element, nodes fill an id table of positions, each finished way resolves
 * its node references and becomes a feature when it classifies and has two points, and
 * multipolygon or boundary relations stitch their member ways into rings. Every way with an id and
 * points, kept or not, is remembered so a later relation can find its points. Nodes must come
 * before the ways using them, and ways before the relations naming them; finish is called once at
 * the end.
 */
#include "OsmMapBuilder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "AppText.h"
#include "OsmMultipolygon.h"
#include "OsmText.h"
#include "sorvexc.h"

namespace {

// The layer tag: a decimal integer at the start, clamped to -10..10; 0 when
// none can be read.
int parseLayer(const std::string& text) {
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  long long value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p)) && value <= 10) value = value * 10 + (*p++ - '0');
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, -10, 10));
}

// The name, flags and layer a feature takes from its tags.
void describe(OsmWay& feature, const OsmTags& tags) {
  // The German name is preferred; the plain name is the fallback, and a way with neither keeps an
  // empty name.
  feature.name = osmTag(tags, "name:de");
  if (feature.name.empty()) feature.name = osmTag(tags, "name");
  feature.boundary = !osmTag(tags, "boundary").empty();
  // Only the values yes and viaduct make a bridge, and only yes a tunnel; any other value, such as
  // no, gives false.
  feature.bridge = osmTagIs(tags, "bridge", "yes") || osmTagIs(tags, "bridge", "viaduct");
  feature.tunnel = osmTagIs(tags, "tunnel", "yes");
  feature.layer = parseLayer(osmTag(tags, "layer"));
}

// An id where one may be missing or broken (ways, relations, members):
// false instead of an exception.
bool readId(std::string_view text, int64_t& id) {
  // An empty text is rejected without calling osmId; a parse exception only turns into false and
  // leaves `id` as it was.
  if (text.empty()) return false;
  try {
    id = osmId(text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A position that is a number but no place on earth stops the load like a
// malformed number, naming the node (or the way when the node has no id).
enum class Owner { Node, Way };

OsmPoint coordinates(std::string_view latitudeText, std::string_view longitudeText, Owner owner,
                     std::string_view ownerId) {
  // A number too large for a double is out of range as well.
  bool tooLarge = false;
  // from_chars is used only to spot a whole-text number out of range for a double, such as 1e999;
  // every other text, malformed ones included, is left to xmlNumber.
  auto number = [&tooLarge](std::string_view text) {
    double value = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range && result.ptr == text.data() + text.size()) {
      tooLarge = true;
      return 0.0;
    }
    return xmlNumber(text);
  };
  const OsmPoint point{number(latitudeText), number(longitudeText)};
  // Written as !(x <= limit) so that a NaN coordinate fails too; e.g. latitude 91 or longitude
  // -180.5 throws, naming the owner id and both texts.
  if (tooLarge || !(std::fabs(point.latitude) <= 90) || !(std::fabs(point.longitude) <= 180)) {
    const char* what = owner == Owner::Node ? _("Invalid coordinates of node ")
                                            : _("Invalid coordinates in way ");
    throw std::invalid_argument(std::string(what) + std::string(ownerId) + ": " +
                                std::string(latitudeText) + ", " + std::string(longitudeText));
  }
  return point;
}

}  // namespace

void OsmMapBuilder::take(const XmlTag& tag) {
  const std::string_view name = tag.name;
  if (name.empty()) return;
  // Dispatching on the first letter means each tag is compared with at most two names.
  switch (name[0]) {
    case 'n':
      if (tag.end) return;
      if (name == "nd") {
        if (mOpen == Open::Way) {
          addWayNode(tag);
        } else if (mOpen == Open::Relation && mInsideMember) {
          addMemberPoint(tag);
        }
      } else if (name == "node" && mOpen != Open::Way) {
        takeNode(tag);
      }
      return;
    case 't':
      // Tags count only inside an open way or relation; a node never opens anything, so its own
      // tags are dropped.
      if (!tag.end && name == "tag" && mOpen != Open::None) addTag(tag);
      return;
    case 'w':
      if (name != "way") return;
      if (tag.end) {
        if (mOpen == Open::Way) finishWay();
        return;
      }
      startWay(tag);
      // A self-closing way has no body, so it is finished at once and never leaves mOpen set.
      if (tag.selfClosing) finishWay();
      return;
    case 'm':
      if (name != "member" || mOpen != Open::Relation) return;
      // Every member tag, start or end, first closes the previous member's coordinate span; a
      // start tag reopens it unless self-closing, and addMember may close it again.
      mInsideMember = false;
      if (!tag.end) {
        mInsideMember = !tag.selfClosing;
        addMember(tag);
      }
      return;
    case 'r':
      if (name != "relation") return;
      if (tag.end) {
        if (mOpen == Open::Relation) finishRelation();
        return;
      }
      startRelation(tag);
      if (tag.selfClosing) finishRelation();
      return;
    default:
      return;
  }
}

void OsmMapBuilder::takeNode(const XmlTag& tag) {
  std::string_view id, latitude, longitude;
  for (const XmlAttribute& attribute : tag.attributes) {
    const std::string_view n = attribute.name;
    if (n == "id") {
      // The first of a repeated attribute wins.
      if (id.empty()) id = attribute.value;
    } else if (n == "lat") {
      if (latitude.empty()) latitude = attribute.value;
    } else if (n == "lon") {
      if (longitude.empty()) longitude = attribute.value;
    }
  }
  // A node lacking id or coordinates is skipped silently, while a malformed id or position still
  // throws.
  if (id.empty() || latitude.empty() || longitude.empty()) return;
  const int64_t nodeId = osmId(id);
  // A later node with the same id replaces the earlier position.
  mNodes.set(nodeId, coordinates(latitude, longitude, Owner::Node, id));
}

void OsmMapBuilder::startWay(const XmlTag& tag) {
  mOpen = Open::Way;
  // A way without a readable id can still become a feature but is not recorded for relations.
  mHasId = readId(tag.attribute("id"), mId);
  mTags.clear();
  mWayNodes.clear();
}

void OsmMapBuilder::addWayNode(const XmlTag& tag) {
  WayNode node;
  const std::string_view ref = tag.attribute("ref");
  if (!ref.empty()) {
    node.ref = osmId(ref);
    node.hasRef = true;
  }
  const std::string_view latitude = tag.attribute("lat");
  const std::string_view longitude = tag.attribute("lon");
  if (!latitude.empty() && !longitude.empty()) {
    // A coordinate error names the node's ref when there is one, else the way's id, or "?" when
    // the way has none.
    node.point = node.hasRef ? coordinates(latitude, longitude, Owner::Node, ref)
                             : coordinates(latitude, longitude, Owner::Way,
                                           mHasId ? std::to_string(mId) : std::string("?"));
    node.hasPoint = true;
  }
  if (node.hasRef || node.hasPoint) mWayNodes.push_back(node);
}

void OsmMapBuilder::addTag(const XmlTag& tag) {
  const std::string_view key = tag.attribute("k");
  if (key.empty()) return;
  mTags[decodeXmlText(key)] = decodeXmlText(tag.attribute("v"));
}

void OsmMapBuilder::finishWay() {
  mOpen = Open::None;
  const OsmFeature feature = classifyOsmWay(mTags);
  OsmWay way;
  way.points.reserve(mWayNodes.size());
  // Inline coordinates win over the ref; a ref to a node not read before is skipped, so such a way
  // just has fewer points.
  for (const WayNode& node : mWayNodes) {
    if (node.hasPoint) {
      way.points.push_back(node.point);
    } else if (const OsmPoint* point = mNodes.get(node.ref)) {
      way.points.push_back(*point);
    }
  }
  // E.g. a way with one resolved point, or tags classifying as None, is not a feature but can
  // still serve a relation below.
  const bool kept = feature != OsmFeature::None && way.points.size() >= 2;
  if (mHasId && !way.points.empty()) {
    WayGeometry geometry;
    geometry.count = static_cast<uint32_t>(way.points.size());
    // A kept way's points are found later through its feature index, the position the push below
    // gives it; only other ways copy their points into mLoosePoints.
    if (kept) {
      geometry.keptIndex = static_cast<uint32_t>(mFeatures.size());
    } else {
      geometry.offset = mLoosePoints.size();
      mLoosePoints.insert(mLoosePoints.end(), way.points.begin(), way.points.end());
    }
    mWayGeometry.set(mId, geometry);
  }
  if (!kept) return;
  way.feature = feature;
  describe(way, mTags);
  // Closure is judged on the raw nds: more than two, with equal first and last refs or, when not
  // both have refs, equal inline positions; a closed triangle has four nds. A ref paired with a
  // bare position leaves area untouched.
  if (mWayNodes.size() > 2) {
    const WayNode& first = mWayNodes.front();
    const WayNode& last = mWayNodes.back();
    if (first.hasRef && last.hasRef) {
      way.area = first.ref == last.ref;
    } else if (first.hasPoint && last.hasPoint) {
      way.area = first.point.latitude == last.point.latitude &&
                 first.point.longitude == last.point.longitude;
    }
  }
  way.points.shrink_to_fit();
  mFeatures.push_back(std::move(way));
  ++mStats.ways;
}

void OsmMapBuilder::startRelation(const XmlTag& tag) {
  mOpen = Open::Relation;
  mHasId = readId(tag.attribute("id"), mId);
  mTags.clear();
  mMembers.clear();
  mMemberPoints.clear();
  mInsideMember = false;
}

void OsmMapBuilder::addMember(const XmlTag& tag) {
  const std::string_view type = tag.attribute("type");
  const std::string_view role = tag.attribute("role");
  // Members that are not ways, and ways in other roles (labels, centres,
  // sub-areas), are no part of the area.
  if (type != "way" || !(role == "outer" || role == "inner" || role.empty())) {
    mInsideMember = false;  // its own coordinates are not taken either
    return;
  }
  Member member;
  member.hasRef = readId(tag.attribute("ref"), member.ref);
  // The span starts empty at the end of mMemberPoints; addMemberPoint widens it.
  member.pointsBegin = member.pointsEnd = static_cast<uint32_t>(mMemberPoints.size());
  mMembers.push_back(member);
}

void OsmMapBuilder::addMemberPoint(const XmlTag& tag) {
  if (mMembers.empty()) return;
  const std::string_view latitude = tag.attribute("lat");
  const std::string_view longitude = tag.attribute("lon");
  if (latitude.empty() || longitude.empty()) return;
  const std::string_view ref = tag.attribute("ref");
  mMemberPoints.push_back(
      ref.empty() ? coordinates(latitude, longitude, Owner::Way,
                                mMembers.back().hasRef ? std::to_string(mMembers.back().ref) : "?")
                  : coordinates(latitude, longitude, Owner::Node, ref));
  mMembers.back().pointsEnd = static_cast<uint32_t>(mMemberPoints.size());
}

void OsmMapBuilder::finishRelation() {
  mOpen = Open::None;
  mInsideMember = false;
  const std::string type = osmTag(mTags, "type");
  if (type != "multipolygon" && type != "boundary") return;
  const OsmFeature feature = classifyOsmWay(mTags);
  // Boundary relations count only where their tags draw a boundary (a
  // boundary relation that is also, say, a park is left to its ways).
  if (feature == OsmFeature::None) return;
  if (type == "boundary" && feature != OsmFeature::Boundary) return;

  std::vector<OsmPointSpan> spans;
  spans.reserve(mMembers.size());
  size_t missing = 0;
  for (const Member& member : mMembers) {
    // A member's own coordinates take precedence; otherwise its points are read in place from a
    // way read earlier.
    if (member.pointsEnd > member.pointsBegin) {
      spans.push_back({mMemberPoints.data() + member.pointsBegin,
                       static_cast<size_t>(member.pointsEnd - member.pointsBegin)});
      continue;
    }
    // A member without a ref, or naming a way not recorded (no id, no points, or not read yet),
    // counts as missing.
    const WayGeometry* geometry = member.hasRef ? mWayGeometry.get(member.ref) : nullptr;
    if (!geometry) {
      ++missing;
      continue;
    }
    const OsmPoint* data = geometry->keptIndex != kNotKept
                               ? mFeatures[geometry->keptIndex].points.data()
                               : mLoosePoints.data() + geometry->offset;
    spans.push_back({data, geometry->count});
  }
  // The spans point into mFeatures, mLoosePoints and mMemberPoints, so they are joined before the
  // push below can reallocate mFeatures; the joined points come back in their own vector.
  OsmRings rings = joinOsmRings(spans);
  // A relation without a readable id is logged and recorded as 0.
  const int64_t id = mHasId ? mId : 0;
  if (rings.ends.empty()) {
    sxLog(SX_WARN, "relation %lld: no closed ring (%zu member ways open, %zu missing); not drawn",
          static_cast<long long>(id), rings.openMembers, missing);
    mStats.droppedRelations.push_back(id);
    return;
  }
  // A partial relation is still drawn with the rings that closed, and its id is listed in the
  // stats.
  if (rings.openMembers > 0 || missing > 0) {
    sxLog(SX_WARN,
          "relation %lld: %zu member ways do not close into rings, %zu are missing; only its "
          "%zu closed rings are drawn",
          static_cast<long long>(id), rings.openMembers, missing, rings.ends.size());
    mStats.openRelations.push_back(id);
  }
  OsmWay area;
  area.feature = feature;
  describe(area, mTags);
  area.area = true;
  area.points = std::move(rings.points);
  area.rings = std::move(rings.ends);
  // Pairs the relation's id with the index its area takes in mFeatures.
  mStats.relationFeatures.push_back({id, mFeatures.size()});
  mFeatures.push_back(std::move(area));
}

std::vector<OsmWay> OsmMapBuilder::finish(OsmMapStats* stats) {
  // Features and stats are moved out, so this is called once after the last tag; a null stats
  // pointer discards the stats.
  if (stats) *stats = std::move(mStats);
  return std::move(mFeatures);
}
