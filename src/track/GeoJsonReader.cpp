// Reading GeoJSON through nlohmann-json. A damaged text is still read as
// far as it goes: the SAX parser builds the tree up to the fault.
#include "GeoJsonReader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <vector>

#include "AppText.h"
#include "GpxAnalyzer.h"
#include "TrackReaderSupport.h"

namespace {

using nlohmann::json;

constexpr const char* kFormat = "GeoJSON";

// Builds the tree like the library's parser, but keeps what was built when
// the text turns out to be damaged, and where that was.
class PartialTreeBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<json>;
  // Passing false as the second argument makes the base report parse errors by return value
  // instead of throwing, so the partial tree survives.
  explicit PartialTreeBuilder(json& root) : Base(root, false) {}

  // sax_parse calls these handlers through the derived type, so they hide the base ones without
  // being virtual.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    failed = true;
    errorPosition = position;
    // A position array still open at the fault may hold a number cut short.
    positionCutOff = !mOpenArrays.empty() && mOpenArrays.back();
    // The base returns false here, which stops the parse.
    return Base::parse_error(position, token, error);
  }

  // Which open arrays hold numbers only (positions), innermost last.
  bool start_array(std::size_t length) {
    // A nested array or object marks the enclosing array as no position before the new array is
    // pushed; number handlers are not overridden, so numbers keep the mark true.
    notANumber();
    mOpenArrays.push_back(true);
    return Base::start_array(length);
  }
  bool end_array() {
    if (!mOpenArrays.empty()) mOpenArrays.pop_back();
    return Base::end_array();
  }
  bool start_object(std::size_t length) {
    notANumber();
    return Base::start_object(length);
  }
  bool null() {
    notANumber();
    return Base::null();
  }
  bool boolean(bool value) {
    notANumber();
    return Base::boolean(value);
  }
  bool string(string_t& value) {
    notANumber();
    return Base::string(value);
  }

  bool failed = false;
  bool positionCutOff = false;
  std::size_t errorPosition = 0;

 private:
  void notANumber() {
    if (!mOpenArrays.empty()) mOpenArrays.back() = false;
  }
  std::vector<bool> mOpenArrays;
};

// Lists that run parallel to a line's coordinates; each is null when the feature has none.
struct PointValues {
  const json* times = nullptr;
  const json* heart = nullptr;
  const json* cadence = nullptr;
  const json* power = nullptr;
};

// Null when object is not an object or lacks the name.
const json* member(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// The first name present wins, even when its value has the wrong type.
const json* firstMember(const json& object, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (const json* value = member(object, name)) return value;
  }
  return nullptr;
}

// The i-th entry of a list, or of its `line`-th list (MultiLineString).
const json* entry(const json* list, long line, size_t index) {
  if (!list || !list->is_array()) return nullptr;
  const json* values = list;
  if (line >= 0) {
    if (static_cast<size_t>(line) >= list->size()) return nullptr;
    values = &(*list)[static_cast<size_t>(line)];
    if (!values->is_array()) return nullptr;
  }
  if (index >= values->size()) return nullptr;
  return &(*values)[index];
}

bool number(const json* value, double& result) {
  if (!value || !value->is_number()) return false;
  result = value->get<double>();
  // Integers convert too; NaN or infinity counts as no number.
  return std::isfinite(result);
}

WayPoint* pointFrom(const json& position) {
  double longitude = 0, latitude = 0, altitude = 0;
  // GeoJSON puts longitude first, then latitude and an optional altitude; fewer than two numbers,
  // or a position that validPosition rejects, gives null.
  if (!position.is_array() || position.size() < 2 || !number(&position[0], longitude) ||
      !number(&position[1], latitude) || !trackread::validPosition(latitude, longitude)) {
    return nullptr;
  }
  auto* point = new WayPoint;
  point->setLatitude(latitude);
  point->setLongitude(longitude);
  if (position.size() >= 3 && number(&position[2], altitude)) point->setElevation(altitude);
  return point;
}

class GeoJsonWalker {
 public:
  void walk(const json& object, const std::string& name, const PointValues& values, int depth) {
    // Nesting deeper than any sensible file: not followed.
    if (depth > 64 || !object.is_object()) return;
    const json* type = member(object, "type");
    if (!type || !type->is_string()) return;
    const std::string& kind = type->get_ref<const std::string&>();
    if (kind == "FeatureCollection") {
      if (const json* features = member(object, "features"); features && features->is_array()) {
        // Features of a collection start with no name and no per-point lists.
        for (const json& feature : *features) walk(feature, std::string(), PointValues(), depth + 1);
      }
    } else if (kind == "Feature") {
      std::string featureName;
      PointValues featureValues;
      if (const json* properties = member(object, "properties")) {
        if (const json* text = member(*properties, "name"); text && text->is_string()) {
          featureName = text->get<std::string>();
        }
        const json* perPoint = member(*properties, "coordinateProperties");
        // Per-point lists come from coordinateProperties when it is present, else straight from
        // properties.
        const json& source = perPoint ? *perPoint : *properties;
        featureValues.times = firstMember(source, {"times", "coordTimes"});
        // coordTimes is also looked for in properties when the chosen source has no times.
        if (!featureValues.times) featureValues.times = member(*properties, "coordTimes");
        featureValues.heart = firstMember(source, {"heart", "heartRates", "heartrate"});
        featureValues.cadence = firstMember(source, {"cadence", "cadences"});
        featureValues.power = firstMember(source, {"power", "watts"});
      }
      if (const json* geometry = member(object, "geometry")) {
        walk(*geometry, featureName, featureValues, depth + 1);
      }
    } else if (kind == "GeometryCollection") {
      if (const json* geometries = member(object, "geometries"); geometries && geometries->is_array()) {
        // Member geometries keep the name but get no per-point lists.
        for (const json& geometry : *geometries) walk(geometry, name, PointValues(), depth + 1);
      }
    } else if (kind == "LineString" || kind == "MultiLineString") {
      const json* coordinates = member(object, "coordinates");
      if (!coordinates || !coordinates->is_array()) return;
      // Each line geometry adds one Line, even when none of its points is valid; all the lines of
      // a MultiLineString go into it, so they become one joined track.
      lines.push_back(Line{name, {}});
      if (kind == "LineString") {
        addLine(lines.back(), *coordinates, values, -1);
      } else {
        for (size_t line = 0; line < coordinates->size(); ++line) {
          // The line index picks the matching sub-list of each per-point list.
          addLine(lines.back(), (*coordinates)[line], values, static_cast<long>(line));
        }
      }
    } else if (kind == "Point") {
      if (const json* coordinates = member(object, "coordinates")) addWayPoint(*coordinates, name);
    } else if (kind == "MultiPoint") {
      const json* coordinates = member(object, "coordinates");
      if (!coordinates || !coordinates->is_array()) return;
      for (const json& position : *coordinates) addWayPoint(position, name);
    }
  }

  struct Line {
    std::string name;
    std::vector<std::unique_ptr<WayPoint>> points;
  };
  struct Place {
    std::string name;
    std::unique_ptr<WayPoint> point;
  };
  std::vector<Line> lines;
  std::vector<Place> places;
  bool lastWasPlace = false;  // whether the last position read was a place

  // Forgets the last position read.
  void dropLastPosition() {
    // After a place, the last place is removed; otherwise the last point of the latest non-empty
    // line is removed.
    if (lastWasPlace) {
      if (!places.empty()) places.pop_back();
      return;
    }
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      if (!line->points.empty()) {
        line->points.pop_back();
        return;
      }
    }
  }

 private:
  void addLine(Line& track, const json& line, const PointValues& values, long lineIndex) {
    if (!line.is_array()) return;
    for (size_t i = 0; i < line.size(); ++i) {
      // Set before the position is checked, so even a rejected position counts as the last one
      // read.
      lastWasPlace = false;
      std::unique_ptr<WayPoint> point(pointFrom(line[i]));
      if (!point) continue;
      // A time is kept only when ParseGpxTime accepts it, that is, returns zero or more.
      if (const json* time = entry(values.times, lineIndex, i); time && time->is_string()) {
        const std::string& text = time->get_ref<const std::string&>();
        const long second = ParseGpxTime(text.c_str());
        if (second >= 0) {
          point->setTime(text);
          point->setSecond(second);
        }
      }
      double value = 0;
      if (number(entry(values.heart, lineIndex, i), value)) point->setHeartRate(value);
      if (number(entry(values.cadence, lineIndex, i), value)) point->setCadence(value);
      if (number(entry(values.power, lineIndex, i), value)) point->setPower(value);
      track.points.push_back(std::move(point));
    }
  }

  void addWayPoint(const json& position, const std::string& name) {
    lastWasPlace = true;
    if (WayPoint* point = pointFrom(position)) places.push_back(Place{name, std::unique_ptr<WayPoint>(point)});
  }
};

}  // namespace

TrackReadResult ReadGeoJsonBuffer(const char* data, size_t size) {
  json root;
  PartialTreeBuilder builder(root);
  // With strict set to false, text after the first value is not an error; at a fault, root keeps
  // what was built up to it.
  json::sax_parse(data, data + size, &builder, json::input_format_t::json, false);
  GeoJsonWalker walker;
  walker.walk(root, std::string(), PointValues(), 0);
  // Removes the point built from a position that may have lost digits at the cut.
  if (builder.positionCutOff) walker.dropLastPosition();
  auto gpx = std::make_unique<Gpx>();
  // Lines become tracks first, in the order read; then each place becomes a one-point track.
  for (GeoJsonWalker::Line& line : walker.lines) {
    auto* track = new Track;
    track->setTrackName(line.name);
    // release gives up the unique_ptr's ownership as the raw point is passed to the track.
    for (auto& point : line.points) track->addWayPoint(point.release());
    gpx->addTrack(track);
  }
  for (GeoJsonWalker::Place& place : walker.places) {
    gpx->addTrack(trackread::wayPointTrack(place.point.release(), place.name));
  }
  std::string message;
  // A damaged text is reported even when points were read; otherwise, a root that is not an object
  // with a "type" gets its own message.
  if (builder.failed) {
    message = trackread::readError(kFormat, _("the JSON text is damaged"),
                                   trackread::atByte(builder.errorPosition));
  } else if (!root.is_object() || !member(root, "type")) {
    message = trackread::readError(kFormat, _("no GeoJSON object"), "");
  }
  return trackread::finish(std::move(gpx), kFormat, message);
}
