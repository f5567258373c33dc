// Reading OpenStreetMap XML files (.osm) into classified ways.
//
// The reader is a line scanner for the usual OSM layout of one element per
// line: node positions are kept to resolve way references, each way's tags
// decide its feature class, and ways without a class are dropped. Relations
// and the tags of nodes are not read.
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

struct OsmWay {
  std::vector<OsmPoint> points;  // at least two
  std::string name;              // "name:de", else "name"
  OsmFeature feature = OsmFeature::None;
  bool area = false;      // closed: more than two references, first equals last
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

// The kept ways of the file, in file order. Throws OsmMapOpenError when the
// file cannot be opened, and std::invalid_argument or std::out_of_range
// (with the message for the status line) for a malformed coordinate, id or
// reference; std::bad_alloc when memory runs out.
std::vector<OsmWay> readOsmMap(const std::string& path);
// The same for the text of a file in memory.
std::vector<OsmWay> readOsmMapText(std::string_view text);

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
// replaced by the characters they stand for.
std::string decodeXmlEntities(std::string_view text);
