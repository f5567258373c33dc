// Internal to the GPX reader: sensor values (heart rate, cadence, power,
// temperature) from the <extensions> of track and route points, shared by
// the tree reader and the streaming reader.
//
// Devices and apps write them in extension elements of their own namespaces
// (Garmin's TrackPointExtension v1 and v2: hr, cad, atemp, wtemp; power
// extensions: power, PowerInWatts). They are matched by local name, whatever
// the prefix, anywhere inside a point's <extensions>.
#pragma once

#include <mxml.h>

#include <string>

class WayPoint;

namespace gpxsensor {

enum class Sensor { None, HeartRate, Cadence, Power, AirTemperature, WaterTemperature };

// The sensor an element carries, by its local name (the part after the last
// colon); None for any other element.
Sensor sensorOf(const char* elementName);
// Whether the element's local name is "extensions".
bool isExtensions(const char* elementName);

// Stores the value text on the point. Text that is not a number, a heart
// rate that is not positive and negative cadence or power are left out; a
// water temperature is kept only when the point has no air temperature.
void applySensorValue(WayPoint& point, Sensor sensor, const std::string& text);

// Tree reader: the sensor values below the point element `element`.
void readSensorValues(WayPoint& point, mxml_node_t* element);

// Streaming reader: follows the elements below the point being read.
class SensorCollector {
 public:
  // An element opened at `depth`; `point` is the point being read, or null
  // outside a point.
  void onOpen(const char* name, int depth, WayPoint* point);
  void onText(const char* text);
  void onClose(int depth);

 private:
  WayPoint* mPoint = nullptr;
  int mExtensionsDepth = 0;  // 0: outside a point's <extensions>
  Sensor mSensor = Sensor::None;
  int mValueDepth = 0;
  std::string mText;
};

}  // namespace gpxsensor
