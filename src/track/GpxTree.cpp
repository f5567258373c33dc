// Reading a GPX document from a Mini-XML tree.
//
// Element searches descend through the whole subtree in document order: a
// track's points are the trkpt of every trkseg below it, and a value such as
// a track's name is the first <name> anywhere below the track.
#include <string>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "GpxSensorValues.h"
#include "GpxValueText.h"
#include "Track.h"
#include "WayPoint.h"
#include "sorvexc.h"

namespace {

// mxmlFindElement starting at top and bounded by top searches top's whole subtree, top itself
// excluded, in document order.
mxml_node_t* findBelow(mxml_node_t* top, const char* name) {
  return mxmlFindElement(top, top, name, nullptr, nullptr, MXML_DESCEND);
}

// Continues the search after previous, still bounded by top. A loop of findBelow then findNext
// therefore visits every match below top, including matches nested inside earlier ones.
mxml_node_t* findNext(mxml_node_t* previous, mxml_node_t* top, const char* name) {
  return mxmlFindElement(previous, top, name, nullptr, nullptr, MXML_DESCEND);
}

// The value of the first `name` element below `element`, or null. The text
// lives until the next call.
const char* childValue(mxml_node_t* element, const char* name) {
  // There is one buffer per thread and each call overwrites it. A caller must use the returned
  // text before its next childValue call.
  static thread_local std::string text;
  mxml_node_t* found = findBelow(element, name);
  return found && gpxtext::valueText(found, text) ? text.c_str() : nullptr;
}

void readElevation(WayPoint* point, mxml_node_t* element) {
  if (const char* ele = childValue(element, "ele")) {
    const double height = ParseXmlDouble(ele);
    // Text that does not parse reads as 0 through ParseXmlDouble. Only a non-finite result leaves
    // the point without a height.
    if (gpxtext::height(height)) point->setElevation(height);
  }
}

void readNameAndNumber(Track* track, mxml_node_t* element) {
  if (const char* name = childValue(element, "name")) track->setTrackName(name);
  if (const char* number = childValue(element, "number")) track->setTrackNumber(number);
}

}  // namespace

// Appends each trkpt below the segment that has a valid position to the track, in document order.
// Points without one are skipped and not counted. Returns 1 in every case.
int AnalyzeTrackPoints(Track* track, mxml_node_t* segment) {
  int count = 0;
  for (mxml_node_t* trkpt = findBelow(segment, "trkpt"); trkpt;
       trkpt = findNext(trkpt, segment, "trkpt")) {
    WayPoint* point = gpxtext::newPoint(trkpt);
    if (!point) continue;
    readElevation(point, trkpt);
    gpxsensor::readSensorValues(*point, trkpt);
    if (const char* time = childValue(trkpt, "time")) {
      point->setTime(time);
      // A time that does not parse keeps its text, and its second becomes -1 from ParseGpxTime.
      point->setSecond(ParseGpxTime(time));
    }
    track->addWayPoint(point);
    ++count;
  }
  sxLog(SX_INFO, "Found %d trackpoint(s) in the current track-segment", count);
  return 1;
}

// Segments are not kept apart: the points of every segment are appended to the same track, one
// segment after the other.
int AnalyzeTrackSegments(Track* track, mxml_node_t* trk) {
  int count = 0;
  for (mxml_node_t* segment = findBelow(trk, "trkseg"); segment;
       segment = findNext(segment, trk, "trkseg")) {
    sxLog(SX_INFO, "Found track-segment for track \"%s\"", track->getTrackName().c_str());
    AnalyzeTrackPoints(track, segment);
    ++count;
  }
  sxLog(SX_INFO, "%d track-segment(s) for track \"%s\"", count, track->getTrackName().c_str());
  return 1;
}

// Each trk becomes one Track added to gpx. Its name and number are the first such elements found
// anywhere below the trk.
int AnalyzeTracks(Gpx* gpx, mxml_node_t* node) {
  int count = 0;
  for (mxml_node_t* trk = findBelow(node, "trk"); trk; trk = findNext(trk, node, "trk")) {
    ++count;
    auto* track = new Track();
    readNameAndNumber(track, trk);
    sxLog(SX_INFO, "Found track: \"%s\" (%d)", track->getTrackName().c_str(),
          static_cast<int>(track->getTrackNumber()));
    AnalyzeTrackSegments(track, trk);
    gpx->addTrack(track);
  }
  sxLog(SX_INFO, "Got %d track(s) from the XML-data", count);
  return 1;
}

int AnalyzeRoutePoints(Track* track, mxml_node_t* rte) {
  int count = 0;
  for (mxml_node_t* rtept = findBelow(rte, "rtept"); rtept; rtept = findNext(rtept, rte, "rtept")) {
    WayPoint* point = gpxtext::newPoint(rtept);
    if (!point) continue;
    readElevation(point, rtept);
    gpxsensor::readSensorValues(*point, rtept);
    track->addWayPoint(point);
    ++count;
  }
  sxLog(SX_INFO, "Found %d routepoint(s) in the current route", count);
  return 1;
}

// Routes are added after all tracks, so in the Gpx every track precedes every route, whatever
// their order in the document.
int AnalyzeRoutes(Gpx* gpx, mxml_node_t* node) {
  int count = 0;
  for (mxml_node_t* rte = findBelow(node, "rte"); rte; rte = findNext(rte, node, "rte")) {
    ++count;
    auto* track = new Track();
    track->setKind(TrackKind::Route);
    readNameAndNumber(track, rte);
    sxLog(SX_INFO, "Found route: \"%s\" (%d)", track->getTrackName().c_str(),
          static_cast<int>(track->getTrackNumber()));
    AnalyzeRoutePoints(track, rte);
    gpx->addTrack(track);
  }
  sxLog(SX_INFO, "Got %d route(s) from the XML-data", count);
  return 1;
}

// Each wpt with a valid position becomes its own Track of kind WayPoint that holds only that
// point. The track is named "WP: " followed by the point's name.
int AnalyzeWaypoints(Gpx* gpx, mxml_node_t* node) {
  for (mxml_node_t* wpt = findBelow(node, "wpt"); wpt; wpt = findNext(wpt, node, "wpt")) {
    WayPoint* point = gpxtext::newPoint(wpt);
    if (!point) continue;
    if (const char* name = childValue(wpt, "name")) {
      sxLog(SX_INFO, "Name: %s", name);
      point->setName(name);
    }
    if (const char* comment = childValue(wpt, "cmt")) {
      sxLog(SX_INFO, "Cmt: %s", comment);
      point->setComment(comment);
    }
    if (const char* description = childValue(wpt, "desc")) {
      sxLog(SX_INFO, "Desc: %s", description);
      point->setDescription(description);
    }
    auto* track = new Track();
    track->setKind(TrackKind::WayPoint);
    track->setTrackName("WP: " + point->getName());
    track->addWayPoint(point);
    gpx->addTrack(track);
  }
  return 1;
}

// The search from tree excludes tree itself, so a tree whose root is the gpx element is caught by
// the second check. Returns null when no gpx element exists; otherwise returns a Gpx allocated
// with new.
Gpx* AnalyzeXmlTree(mxml_node_t* tree) {
  mxml_node_t* gpxNode =
      tree ? mxmlFindElement(tree, tree, "gpx", nullptr, nullptr, MXML_DESCEND) : nullptr;
  if (tree && !gpxNode && mxmlGetType(tree) == MXML_ELEMENT &&
      std::string(mxmlGetElement(tree)) == "gpx") {
    gpxNode = tree;
  }
  if (!gpxNode) return nullptr;

  auto* gpx = new Gpx();
  if (const char* v = mxmlElementGetAttr(gpxNode, "creator")) gpx->setCreator(v);
  if (const char* v = mxmlElementGetAttr(gpxNode, "version")) gpx->setVersion(v);
  // Each bound is set only when its attribute is present. An unreadable value reads as 0.
  if (mxml_node_t* bounds = findBelow(gpxNode, "bounds")) {
    sxLog(SX_INFO, "Found boundaries in GPX-header");
    if (const char* v = mxmlElementGetAttr(bounds, "minlat")) gpx->setMinLatitude(ParseXmlDouble(v));
    if (const char* v = mxmlElementGetAttr(bounds, "minlon")) gpx->setMinLongitude(ParseXmlDouble(v));
    if (const char* v = mxmlElementGetAttr(bounds, "maxlat")) gpx->setMaxLatitude(ParseXmlDouble(v));
    if (const char* v = mxmlElementGetAttr(bounds, "maxlon")) gpx->setMaxLongitude(ParseXmlDouble(v));
  }
  AnalyzeTracks(gpx, gpxNode);
  AnalyzeRoutes(gpx, gpxNode);
  // Waypoints come last, after the routes, in the Gpx's list.
  AnalyzeWaypoints(gpx, gpxNode);
  return gpx;
}
