// Reading OpenStreetMap XML files (.osm) into classified map features.
//
// The reader takes the elements wherever they stand in the text (one per
// line, several on a line, split over lines, self-closing or not). Node
// positions are kept to resolve way references; each way's tags decide its
// feature class, and ways without a class are dropped. Multipolygon
// relations (and boundary relations) become features of their own: their
// member ways are joined into closed rings. The tags of nodes are not read.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "OsmFeature.h"

struct OsmPoint {
  double latitude = 0;
  double longitude = 0;
};

// One map feature: a way, or an area made of the rings of a relation.
struct OsmWay {
  std::vector<OsmPoint> points;  // at least two
  // Empty for a way. For a feature from a relation: where each of its
  // closed rings ends in `points` (one past its last point, which repeats
  // its first); the rings are filled by the even-odd rule.
  std::vector<uint32_t> rings;
  std::string name;              // "name:de", else "name"
  OsmFeature feature = OsmFeature::None;
  bool area = false;      // closed: more than two references, first equals last;
                          // always for a feature from a relation
  bool boundary = false;  // has a "boundary" tag
  bool bridge = false;    // "bridge" is "yes" or "viaduct"
  bool tunnel = false;    // "tunnel" is "yes"
  int layer = 0;          // -10..10
};

// The file could not be opened; nothing was read.
class OsmMapOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a load found beside the features.
struct OsmMapStats {
  size_t ways = 0;  // features from ways
  // The features from relations: the relation's id and the feature's index.
  struct RelationFeature {
    int64_t relation;
    size_t index;
  };
  std::vector<RelationFeature> relationFeatures;
  // Relations with member ways that could not be joined into closed rings
  // (or were not in the file): drawn where their closed rings are.
  std::vector<int64_t> openRelations;
  // Relations without any closed ring: not drawn.
  std::vector<int64_t> droppedRelations;
};

// The kept features of the file: its ways in file order, each relation's
// area where the relation ends. Throws OsmMapOpenError when the file cannot
// be opened, and std::invalid_argument or std::out_of_range (with the
// message for the status line) for a malformed coordinate, id or
// reference, or a coordinate that is not finite or out of range;
// std::bad_alloc when memory runs out.
std::vector<OsmWay> readOsmMap(const std::string& path, OsmMapStats* stats = nullptr);
// The same for the text of a file in memory.
std::vector<OsmWay> readOsmMapText(std::string_view text, OsmMapStats* stats = nullptr);

// The value of the attribute `name` in a line: the text between the quotes
// after the first `name=`, as it stands; empty when there is none.
std::string xmlAttribute(const std::string& line, const char* name);
std::string_view xmlAttributeView(std::string_view line, std::string_view name);
// The whole text as a number; throws std::invalid_argument otherwise.
double xmlNumber(std::string_view text);
// A node id or reference: a signed 64-bit decimal number after optional
// white space; characters after it are ignored.
int64_t osmId(std::string_view text);
// The text with the predefined XML entities and character references
// replaced by the characters they stand for (U+FFFD for a reference to a
// character XML does not allow).
std::string decodeXmlEntities(std::string_view text);
