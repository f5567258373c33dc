/*
 * Maps extension elements to sensors by case-blind local name and stores their numbers on a way
 * point. readSensorValues walks a finished tree below a point element, while SensorCollector is
 * fed open, text and close events with depths and keeps just enough state to know which value it
 * is reading. Both end in applySensorValue, which parses the text and applies the limits per
 * sensor.
 */
#include "GpxSensorValues.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "GpxValueText.h"
#include "WayPoint.h"

namespace gpxsensor {

namespace {

const char* localName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

// Only ASCII letters are folded, and both strings must end together, so "HR" matches "hr" but
// "hrx" does not.
bool equalsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

// The whole text as a finite number (blanks around it allowed).
bool readNumber(std::string text, double& value) {
  // The text is a copy so normalizeValue may change it; one leading '+' is skipped because
  // from_chars refuses it, and the whole rest must be one finite number, so "72x", "inf" and "nan"
  // are refused.
  if (!gpxtext::normalizeValue(text)) return false;
  const char* first = text.c_str();
  const char* last = first + text.size();
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && std::isfinite(value);
}

// Only ancestors strictly below point count, so an <extensions> element that holds the point
// itself does not make its values sensor values.
bool insideExtensions(mxml_node_t* element, mxml_node_t* point) {
  for (mxml_node_t* up = mxmlGetParent(element); up && up != point; up = mxmlGetParent(up)) {
    if (isExtensions(mxmlGetElement(up))) return true;
  }
  return false;
}

}  // namespace

Sensor sensorOf(const char* elementName) {
  if (!elementName) return Sensor::None;
  const char* name = localName(elementName);
  static const struct {
    const char* name;
    Sensor sensor;
  } kNames[] = {
      {"hr", Sensor::HeartRate},         {"heartrate", Sensor::HeartRate},
      {"cad", Sensor::Cadence},          {"cadence", Sensor::Cadence},
      {"power", Sensor::Power},          {"powerinwatts", Sensor::Power},
      {"atemp", Sensor::AirTemperature}, {"temp", Sensor::AirTemperature},
      {"temperature", Sensor::AirTemperature}, {"wtemp", Sensor::WaterTemperature},
  };
  for (const auto& entry : kNames) {
    if (equalsIgnoringCase(name, entry.name)) return entry.sensor;
  }
  return Sensor::None;
}

bool isExtensions(const char* elementName) {
  return elementName && std::strcmp(localName(elementName), "extensions") == 0;
}

void applySensorValue(WayPoint& point, Sensor sensor, const std::string& text) {
  double value = 0;
  if (sensor == Sensor::None || !readNumber(text, value)) return;
  switch (sensor) {
    case Sensor::HeartRate:
      if (value > 0) point.setHeartRate(value);
      break;
    case Sensor::Cadence:
      if (value >= 0) point.setCadence(value);
      break;
    case Sensor::Power:
      if (value >= 0) point.setPower(value);
      break;
    // Air temperature always overwrites, so when <wtemp> comes before <atemp> the air value still
    // wins, and a water value after an air value is ignored.
    case Sensor::AirTemperature: point.setTemperature(value); break;
    case Sensor::WaterTemperature:
      if (!point.hasTemperature()) point.setTemperature(value);
      break;
    case Sensor::None: break;
  }
}

void readSensorValues(WayPoint& point, mxml_node_t* element) {
  std::string text;
  for (mxml_node_t* node = mxmlWalkNext(element, element, MXML_DESCEND); node;
       node = mxmlWalkNext(node, element, MXML_DESCEND)) {
    if (mxmlGetType(node) != MXML_ELEMENT) continue;
    const Sensor sensor = sensorOf(mxmlGetElement(node));
    if (sensor == Sensor::None || !insideExtensions(node, element)) continue;
    if (gpxtext::valueText(node, text)) applySensorValue(point, sensor, text);
  }
}

// With "<hr>72<x/>5</hr>", 72 is stored and the 5 is lost. Collecting starts only at an
// <extensions> inside a point, bound to that point; elements of any other point are then passed
// over.
void SensorCollector::onOpen(const char* name, int depth, WayPoint* point) {
  if (mSensor != Sensor::None) {
    // A value's text ends at its first child element.
    applySensorValue(*mPoint, mSensor, mText);
    mSensor = Sensor::None;
  }
  if (!name || !point) return;
  if (mExtensionsDepth == 0) {
    if (isExtensions(name)) {
      mExtensionsDepth = depth;
      mPoint = point;
    }
    return;
  }
  if (point != mPoint) return;
  const Sensor sensor = sensorOf(name);
  if (sensor != Sensor::None) {
    mSensor = sensor;
    mValueDepth = depth;
    mText.clear();
  }
}

void SensorCollector::onText(const char* text) {
  if (mSensor != Sensor::None && text) mText += text;
}

// depth is the closing element's own depth: a value ends at its own close, and collecting ends
// when the <extensions> element or anything above it closes.
void SensorCollector::onClose(int depth) {
  if (mSensor != Sensor::None && depth == mValueDepth) {
    applySensorValue(*mPoint, mSensor, mText);
    mSensor = Sensor::None;
  }
  if (mExtensionsDepth != 0 && depth <= mExtensionsDepth) {
    mExtensionsDepth = 0;
    mPoint = nullptr;
  }
}

}  // namespace gpxsensor
