// Internal to the GPX reader: builds a Gpx document from Mini-XML's SAX
// events, without keeping a tree. It reads a document exactly as the tree
// reader (GpxTree.cpp) does for every well-formed GPX file, in one pass and
// in memory proportional to the document it builds.
#pragma once

#include <mxml.h>

#include <memory>
#include <string>
#include <vector>

#include "GpxSensorValues.h"

class Gpx;
class Track;
class WayPoint;

class GpxStreamReader {
 public:
  GpxStreamReader();
  ~GpxStreamReader();

  // Mini-XML SAX callback; `data` is the reader.
  static void onSaxEvent(mxml_node_t* node, mxml_sax_event_t event, void* data);

  // Whether every element that was opened was also closed.
  bool complete() const { return mDepth == 0; }
  // Points left out so far for want of a valid position.
  long droppedPoints() const { return mDroppedPoints; }
  // The document read so far, in reader order, with its log lines written;
  // null when no <gpx> element was seen. The reader is spent afterwards.
  Gpx* finish();

 private:
  enum class State { BeforeGpx, InGpx, AfterGpx };
  enum class Kind { Track, Route, TrackPoint, RoutePoint, WayPoint };
  enum Value { kName, kNumber, kEle, kTime, kCmt, kDesc, kValueCount };
  enum class Slot : unsigned char { Unwanted, Open, Pending, Done };

  // Summary of one track or route for the log.
  struct TrackRecord {
    Track* track = nullptr;
    std::vector<long> segmentPoints;  // points per segment (tracks only)
    long points = 0;                  // route points
  };
  struct WayPointRecord {
    Track* track = nullptr;
    bool has[kValueCount] = {};
  };
  // An open element that collects values from its subtree.
  struct Collector {
    Kind kind;
    int depth;
    size_t record;        // index into mTracks, mRoutes or mWayPoints
    WayPoint* point;      // points only; null for a point left out
    Slot slots[kValueCount];
  };
  struct OpenSegment {
    int depth;
    size_t track;    // index into mTracks
    size_t segment;  // index into that record's segmentPoints
  };

  void onOpen(mxml_node_t* node);
  void onClose(mxml_node_t* node);
  // Text inside an element; collected while a value element is open.
  void onText(const char* text);
  // Hands the collected text to every collector waiting for this value.
  void resolvePending();
  void openCollector(Kind kind, mxml_node_t* node);
  void closeCollector(Collector& collector);
  void takeValue(Collector& collector, Value value, const char* text);
  int innermost(Kind kind) const;
  void logSummary() const;

  State mState = State::BeforeGpx;
  int mDepth = 0;
  int mGpxDepth = 0;
  long mDroppedPoints = 0;
  bool mBoundsSeen = false;
  bool mPending = false;  // a value element is open and its text collected
  Value mPendingValue = kName;
  std::string mPendingText;
  std::unique_ptr<Gpx> mGpx;
  std::vector<Collector> mCollectors;
  std::vector<OpenSegment> mSegments;
  std::vector<TrackRecord> mTracks;
  std::vector<TrackRecord> mRoutes;
  std::vector<WayPointRecord> mWayPoints;
  gpxsensor::SensorCollector mSensors;
};
