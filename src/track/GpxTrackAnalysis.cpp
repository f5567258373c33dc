// The analysis of one track into a list of position nodes with the track's
// extent, height range, speed range and time span.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Gpx.h"
#include "GpxAnalyzer.h"
#include "Track.h"
#include "WayPoint.h"
#include "sorvexc.h"

namespace {

// Appends after `tail` without walking the list, so that building a list of
// n nodes stays linear.
list_item_t* appendItem(list_item_t* tail, void* data) {
  // The new item is linked only when both it and tail exist. The returned item becomes the
  // caller's next tail.
  list_item_t* item = sxNewListItem(nullptr, data);
  if (item && tail) {
    tail->next = item;
    item->prev = tail;
  }
  return item;
}

// Walks the nodes in order and widens the header's speed range from each step's distance over its
// elapsed seconds. previous starts as the first node, so the first step has dt 0 and adds nothing.
// It stops at the first node whose time goes back and clears SX_WP_HAS_TIMES.
void speedPass(nodes_header_t* header, list_item_t* first) {
  const gps_node_t* previous = static_cast<gps_node_t*>(first->data);
  long counter = 1;
  for (list_item_t* item = first; item; item = item->next) {
    const auto* node = static_cast<gps_node_t*>(item->data);
    if (node->second < previous->second) {
      sxLog(SX_WARN, "Next waypoint comes from the past. Invalid GPX-data");
      header->wp_flags &= ~SX_WP_HAS_TIMES;
      return;
    }
    const double distance = sxCalcDistance4(previous->lat, previous->lon, node->lat, node->lon);
    const int64_t dt = node->second - previous->second;
    // Steps with no elapsed time, no movement or a non-finite distance are kept out of the range.
    if (dt > 0 && distance != 0 && std::isfinite(distance)) {
      // For example, a distance of 500 over 100 seconds gives 500 / 100 * 3600 / 1000 = 18.
      const double speed = distance / static_cast<double>(dt) * 3600 / 1000;
      // The step into the second node seeds min_speed, so the minimum starts from a measured speed
      // rather than from the header's initial value.
      if (counter == 2) header->min_speed = speed;
      if (speed < header->min_speed) header->min_speed = speed;
      if (speed > header->max_speed) header->max_speed = speed;
    }
    previous = node;
    ++counter;
  }
}

}  // namespace

// Builds a list whose head item holds a nodes_header_t and whose following items each hold one
// gps_node_t, numbered from 1. Returns null for a null gpx, a missing track or a track with no
// points. The list is released with FreeTrackData.
list_item_t* AnalyzeTrackData(Gpx* gpx, long trackIndex) {
  sxLog(SX_INFO, "analyzeTrackData");
  if (!gpx) return nullptr;
  Track* track = gpx->getTrack(trackIndex);
  const long count = track ? track->getWayPointCount() : 0;
  if (count == 0) return nullptr;

  auto* header = new nodes_header_t();
  list_item_t* list = sxNewListItem(nullptr, header);
  list_item_t* tail = list;

  const WayPoint* first = track->getWayPoint(0);
  header->base_second = first->getSecond();
  // The height range covers only the points that have a height (0..0
  // when none has one).
  bool anyHeight = false;
  for (long i = 0; i < count; ++i) {
    const WayPoint* point = track->getWayPoint(i);
    const double lat = point->getLatitude();
    const double lon = point->getLongitude();
    const double height = point->getElevation();
    // The first point seeds the extent, so the comparisons below can only widen it.
    if (i == 0) {
      header->min_latitude = header->max_latitude = lat;
      header->min_longitude = header->max_longitude = lon;
    }
    if (lat < header->min_latitude) header->min_latitude = lat;
    if (lat > header->max_latitude) header->max_latitude = lat;
    if (lon < header->min_longitude) header->min_longitude = lon;
    if (lon > header->max_longitude) header->max_longitude = lon;
    if (point->hasElevation() && std::isfinite(height)) {
      // The first point with a height seeds both ends; later ones widen the range.
      if (!anyHeight || height < header->min_height) header->min_height = height;
      if (!anyHeight || height > header->max_height) header->max_height = height;
      anyHeight = true;
    }

    auto* info = new position_node_info_t();
    // The caption is a strdup copy, released with free in FreeTrackData.
    info->caption = strdup(point->getName().c_str());
    // Node times are relative to the first point: with a first second of 1000, a point at 1060
    // gets 60.
    tail = appendItem(tail, sxNewGpsNode(i + 1, info, point->getSecond() - header->base_second,
                                         lat, lon, height));
  }
  header->nodes = count;
  header->stop_second = track->getWayPoint(count - 1)->getSecond();
  if (header->min_height != header->max_height) header->wp_flags |= SX_WP_HEIGHTS_VARY;
  // Times count as present only when the first point's second is non-zero.
  if (header->base_second != 0) header->wp_flags |= SX_WP_HAS_TIMES;

  // list->next is the first gps node, since the head item holds the header.
  speedPass(header, list->next);

  // The document's extent is taken from this track only while its minimum latitude is 0. Bounds
  // read from the file, or set by an earlier analysed track, are kept.
  if (gpx->getMinLatitude() == 0) {
    gpx->setMinLatitude(header->min_latitude);
    gpx->setMinLongitude(header->min_longitude);
    gpx->setMaxLatitude(header->max_latitude);
    gpx->setMaxLongitude(header->max_longitude);
  }
  return list;
}

// Rewinds to the head first, so any item of the list may be passed. Releases in a fixed order: the
// header with delete, then for each node its caption with free, its info with delete, and the node
// and the item with free.
void FreeTrackData(list_item_t* list) {
  list = sxRewindList(list);
  if (!list) return;
  delete static_cast<nodes_header_t*>(list->data);
  list_item_t* item = list->next;
  free(list);
  while (item) {
    list_item_t* next = item->next;
    auto* node = static_cast<gps_node_t*>(item->data);
    if (node) {
      if (node->info) {
        free(node->info->caption);
        delete node->info;
      }
      free(node);
    }
    free(item);
    item = next;
  }
}
