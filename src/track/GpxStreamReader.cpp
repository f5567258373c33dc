/*
 * Builds a Gpx document from Mini-XML's SAX events. onOpen and onClose keep the element depth, and
 * a stack of collectors, one per open track, route or point element, records which child values
 * (name, number, ele, time, cmt, desc) each still wants; the text of a value element is gathered
 * once and handed to every collector waiting for it. Tracks, routes and way points sit in separate
 * record lists owned by the reader until finish moves them into the document in that order. Sensor
 * values inside points go to a SensorCollector fed with the same events.
 */
#include "GpxStreamReader.h"

#include <cstring>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxValueText.h"
#include "Track.h"
#include "WayPoint.h"
#include "sorvexc.h"

namespace {

bool isNamed(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

}  // namespace

GpxStreamReader::GpxStreamReader() = default;

// finish() nulls every pointer it hands over, so deleting here frees only what was never
// transferred.
GpxStreamReader::~GpxStreamReader() {
  // Tracks not handed over by finish() are still ours.
  for (auto* records : {&mTracks, &mRoutes}) {
    for (TrackRecord& record : *records) delete record.track;
  }
  for (WayPointRecord& record : mWayPoints) delete record.track;
}

void GpxStreamReader::onSaxEvent(mxml_node_t* node, mxml_sax_event_t event, void* data) {
  auto* reader = static_cast<GpxStreamReader*>(data);
  switch (event) {
    case MXML_SAX_ELEMENT_OPEN: reader->onOpen(node); break;
    case MXML_SAX_ELEMENT_CLOSE: reader->onClose(node); break;
    case MXML_SAX_DATA: reader->onText(mxmlGetOpaque(node)); break;
    case MXML_SAX_CDATA: reader->onText(mxmlGetCDATA(node)); break;
    // Comments and directives add no text, so a value split by a comment reads as its two parts
    // joined.
    case MXML_SAX_COMMENT:
    case MXML_SAX_DIRECTIVE: break;  // passed over, also inside a value
  }
}

void GpxStreamReader::onText(const char* text) {
  if (mPending && text) mPendingText += text;
  mSensors.onText(text);
}

// The text is normalized once for all waiting collectors; each Pending slot becomes Done even when
// normalizeValue finds no value, so only the first element of that kind at any depth below a
// collector counts: a track whose first <name> lies inside a point takes that one.
void GpxStreamReader::resolvePending() {
  mPending = false;
  const bool present = gpxtext::normalizeValue(mPendingText);
  for (Collector& collector : mCollectors) {
    if (collector.slots[mPendingValue] == Slot::Pending) {
      collector.slots[mPendingValue] = Slot::Done;
      if (present) takeValue(collector, mPendingValue, mPendingText.c_str());
    }
  }
  mPendingText.clear();
}

void GpxStreamReader::onOpen(mxml_node_t* node) {
  // Increments before anything else so that every open, including ignored elements and those
  // outside <gpx>, pairs with the decrement in onClose.
  ++mDepth;
  if (mPending) resolvePending();  // a child element ends the value's text
  const char* name = mxmlGetElement(node);
  if (!name) return;

  // Elements before the first <gpx> are ignored; its depth marks where AfterGpx begins, so a
  // second <gpx> and everything after the first one's end are passed over.
  if (mState == State::BeforeGpx) {
    if (isNamed(name, "gpx")) {
      mState = State::InGpx;
      mGpxDepth = mDepth;
      mGpx = std::make_unique<Gpx>();
      // The statistics panel shows who wrote the file and in which version.
      if (const char* v = mxmlElementGetAttr(node, "creator")) mGpx->setCreator(v);
      if (const char* v = mxmlElementGetAttr(node, "version")) mGpx->setVersion(v);
    }
    return;
  }
  if (mState != State::InGpx) return;
  {
    const bool inPoint = !mCollectors.empty() && (mCollectors.back().kind == Kind::TrackPoint ||
                                                  mCollectors.back().kind == Kind::RoutePoint);
    mSensors.onOpen(name, mDepth, inPoint ? mCollectors.back().point : nullptr);
  }

  if (gpxtext::isValueElement(name)) {
    Value value = kName;
    // The value is told apart by its first letter, with "na" for name and any other 'n' name for
    // number; any first letter other than n, e, t or c counts as desc.
    switch (name[0]) {
      case 'n': value = name[1] == 'a' ? kName : kNumber; break;
      case 'e': value = kEle; break;
      case 't': value = kTime; break;
      case 'c': value = kCmt; break;
      default: value = kDesc; break;
    }
    for (Collector& collector : mCollectors) {
      if (collector.slots[value] == Slot::Open) {
        collector.slots[value] = Slot::Pending;
        mPending = true;
      }
    }
    // When no collector waits for this value, mPending stays false and its text is not gathered.
    mPendingValue = value;
    return;
  }

  if (isNamed(name, "trkpt")) {
    openCollector(Kind::TrackPoint, node);
  } else if (isNamed(name, "rtept")) {
    openCollector(Kind::RoutePoint, node);
  } else if (isNamed(name, "wpt")) {
    openCollector(Kind::WayPoint, node);
  } else if (isNamed(name, "trkseg")) {
    // A segment counts only inside a track; it gets a point counter of its own and an entry on
    // mSegments that refers back to that counter.
    const int track = innermost(Kind::Track);
    if (track >= 0) {
      TrackRecord& record = mTracks[mCollectors[track].record];
      record.segmentPoints.push_back(0);
      mSegments.push_back({mDepth, mCollectors[track].record, record.segmentPoints.size() - 1});
    }
  } else if (isNamed(name, "trk")) {
    openCollector(Kind::Track, node);
  } else if (isNamed(name, "rte")) {
    openCollector(Kind::Route, node);
  } else if (isNamed(name, "bounds") && !mBoundsSeen) {
    mBoundsSeen = true;
    sxLog(SX_INFO, "Found boundaries in GPX-header");
    if (const char* v = mxmlElementGetAttr(node, "minlat")) mGpx->setMinLatitude(ParseXmlDouble(v));
    if (const char* v = mxmlElementGetAttr(node, "minlon")) mGpx->setMinLongitude(ParseXmlDouble(v));
    if (const char* v = mxmlElementGetAttr(node, "maxlat")) mGpx->setMaxLatitude(ParseXmlDouble(v));
    if (const char* v = mxmlElementGetAttr(node, "maxlon")) mGpx->setMaxLongitude(ParseXmlDouble(v));
  }
}

void GpxStreamReader::openCollector(Kind kind, mxml_node_t* node) {
  // The slots start value-initialized and want() opens only those this kind reads; returning
  // before the push leaves no collector, so the element's close pops nothing.
  Collector collector{kind, mDepth, 0, nullptr, {}};
  auto want = [&collector](std::initializer_list<Value> values) {
    for (Value value : values) collector.slots[value] = Slot::Open;
  };

  switch (kind) {
    case Kind::Track:
    case Kind::Route: {
      auto& records = kind == Kind::Track ? mTracks : mRoutes;
      records.push_back({new Track(), {}, 0});
      if (kind == Kind::Route) records.back().track->setKind(TrackKind::Route);
      collector.record = records.size() - 1;
      want({kName, kNumber});
      break;
    }
    case Kind::TrackPoint: {
      // A track point belongs to the innermost track when it lies in one of
      // that track's segments.
      const int track = innermost(Kind::Track);
      // A point counts only when the last open segment lies inside the innermost track; a <trkpt>
      // directly in <trk>, or outside any track, is skipped and not counted as dropped.
      if (track < 0 || mSegments.empty() || mSegments.back().depth <= mCollectors[track].depth) {
        return;
      }
      const OpenSegment& segment = mSegments.back();
      TrackRecord& record = mTracks[segment.track];
      collector.point = gpxtext::newPoint(node);
      if (collector.point) {
        record.track->addWayPoint(collector.point);
        ++record.segmentPoints[segment.segment];
        want({kEle, kTime});
      } else {
        // The collector is still pushed with a null point and no open slots, so the dropped
        // point's children find a point collector that takes nothing.
        ++mDroppedPoints;
      }
      break;
    }
    case Kind::RoutePoint: {
      const int route = innermost(Kind::Route);
      if (route < 0) return;
      TrackRecord& record = mRoutes[mCollectors[route].record];
      collector.point = gpxtext::newPoint(node);
      if (collector.point) {
        record.track->addWayPoint(collector.point);
        ++record.points;
        want({kEle});
      } else {
        ++mDroppedPoints;
      }
      break;
    }
    case Kind::WayPoint: {
      collector.point = gpxtext::newPoint(node);
      if (!collector.point) {
        ++mDroppedPoints;
        break;  // its values go nowhere
      }
      WayPointRecord record;
      record.track = new Track();
      record.track->setKind(TrackKind::WayPoint);
      record.track->addWayPoint(collector.point);
      mWayPoints.push_back(record);
      collector.record = mWayPoints.size() - 1;
      want({kName, kCmt, kDesc});
      break;
    }
  }
  mCollectors.push_back(collector);
}

void GpxStreamReader::takeValue(Collector& collector, Value value, const char* text) {
  switch (collector.kind) {
    case Kind::Track:
    case Kind::Route: {
      Track* track = (collector.kind == Kind::Track ? mTracks : mRoutes)[collector.record].track;
      if (value == kName) track->setTrackName(text);
      if (value == kNumber) track->setTrackNumber(std::string(text));
      break;
    }
    case Kind::TrackPoint:
    case Kind::RoutePoint:
      if (value == kEle) {
        const double height = ParseXmlDouble(text);
        // ParseXmlDouble gives 0 for unreadable text, and gpxtext::height then decides whether the
        // value is stored.
        if (gpxtext::height(height)) collector.point->setElevation(height);
      }
      if (value == kTime) {
        collector.point->setTime(text);
        // The raw text is kept alongside the seconds, which ParseGpxTime gives as -1 for a
        // malformed time.
        collector.point->setSecond(ParseGpxTime(text));
      }
      break;
    case Kind::WayPoint:
      mWayPoints[collector.record].has[value] = true;
      if (value == kName) collector.point->setName(text);
      if (value == kCmt) collector.point->setComment(text);
      if (value == kDesc) collector.point->setDescription(text);
      break;
  }
}

// The node is ignored: the close is matched by depth, which still holds the closing element's
// depth here. The pending value, the sensors, the collector and the segment are ended in that
// order before the decrement.
void GpxStreamReader::onClose(mxml_node_t*) {
  if (mPending) resolvePending();
  mSensors.onClose(mDepth);
  if (mState == State::InGpx) {
    if (!mCollectors.empty() && mCollectors.back().depth == mDepth) {
      closeCollector(mCollectors.back());
      mCollectors.pop_back();
    }
    if (!mSegments.empty() && mSegments.back().depth == mDepth) mSegments.pop_back();
    if (mDepth == mGpxDepth) mState = State::AfterGpx;
  }
  --mDepth;
}

void GpxStreamReader::closeCollector(Collector& collector) {
  if (collector.kind == Kind::WayPoint && collector.point) {
    // Named when the point element closes, so a <name> anywhere inside the <wpt> has been taken by
    // then.
    mWayPoints[collector.record].track->setTrackName("WP: " + collector.point->getName());
  }
}

int GpxStreamReader::innermost(Kind kind) const {
  for (int i = static_cast<int>(mCollectors.size()) - 1; i >= 0; --i) {
    if (mCollectors[i].kind == kind) return i;
  }
  return -1;
}

void GpxStreamReader::logSummary() const {
  for (const TrackRecord& record : mTracks) {
    const char* name = record.track->getTrackName().c_str();
    sxLog(SX_INFO, "Found track: \"%s\" (%d)", name,
          static_cast<int>(record.track->getTrackNumber()));
    for (long points : record.segmentPoints) {
      sxLog(SX_INFO, "Found track-segment for track \"%s\"", name);
      sxLog(SX_INFO, "Found %d trackpoint(s) in the current track-segment", static_cast<int>(points));
    }
    sxLog(SX_INFO, "%d track-segment(s) for track \"%s\"",
          static_cast<int>(record.segmentPoints.size()), name);
  }
  sxLog(SX_INFO, "Got %d track(s) from the XML-data", static_cast<int>(mTracks.size()));
  for (const TrackRecord& record : mRoutes) {
    sxLog(SX_INFO, "Found route: \"%s\" (%d)", record.track->getTrackName().c_str(),
          static_cast<int>(record.track->getTrackNumber()));
    sxLog(SX_INFO, "Found %d routepoint(s) in the current route", static_cast<int>(record.points));
  }
  sxLog(SX_INFO, "Got %d route(s) from the XML-data", static_cast<int>(mRoutes.size()));
  for (const WayPointRecord& record : mWayPoints) {
    const WayPoint* point = record.track->getWayPoint(0);
    if (record.has[kName]) sxLog(SX_INFO, "Name: %s", point->getName().c_str());
    if (record.has[kCmt]) sxLog(SX_INFO, "Cmt: %s", point->getComment().c_str());
    if (record.has[kDesc]) sxLog(SX_INFO, "Desc: %s", point->getDescription().c_str());
  }
}

// Without a <gpx> element nothing is handed over and the destructor frees the tracks. Releasing
// mGpx makes the caller the owner, and a second call returns null.
Gpx* GpxStreamReader::finish() {
  if (!mGpx) return nullptr;
  logSummary();
  for (auto* records : {&mTracks, &mRoutes}) {
    for (TrackRecord& record : *records) {
      mGpx->addTrack(record.track);
      record.track = nullptr;
    }
  }
  for (WayPointRecord& record : mWayPoints) {
    mGpx->addTrack(record.track);
    record.track = nullptr;
  }
  return mGpx.release();
}
