// Reading KML documents through the XML event stream.
#include "KmlReader.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "AppText.h"
#include "GpxAnalyzer.h"
#include "TrackReaderSupport.h"
#include "XmlEventReader.h"

namespace {

constexpr const char* kFormat = "KML";

// Element names are compared exactly and case-sensitively.
bool named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits `text` at any of the separators, leaving out empty pieces.
template <typename IsSeparator>
std::vector<std::string_view> split(std::string_view text, IsSeparator separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && separator(text[start])) ++start;
    size_t end = start;
    while (end < text.size() && !separator(text[end])) ++end;
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

// "lon,lat[,alt]" (LineString, Point) or "lon lat [alt]" (gx:coord) into a
// new point; null when it is no position.
WayPoint* pointFrom(const std::vector<std::string_view>& parts) {
  // Longitude comes first. Parts after the third are ignored. A bad longitude or latitude drops
  // the point, while a height that does not parse only leaves the point without elevation.
  double longitude = 0, latitude = 0, altitude = 0;
  if (parts.size() < 2 || !trackread::parseNumber(parts[0], longitude) ||
      !trackread::parseNumber(parts[1], latitude) ||
      !trackread::validPosition(latitude, longitude)) {
    return nullptr;
  }
  auto* point = new WayPoint;
  point->setLatitude(latitude);
  point->setLongitude(longitude);
  if (parts.size() >= 3 && trackread::parseNumber(parts[2], altitude)) point->setElevation(altitude);
  return point;
}

// Turns XML open and close events into tracks. `mPath` is the stack of open element names and
// tells a <name> or <coordinates> by its parent.
class KmlHandler : public XmlEventHandler {
 public:
  KmlHandler() : mGpx(std::make_unique<Gpx>()) {}
  // Frees whatever is still held here. `finish` hands the point tracks to `mGpx` and clears the
  // list, and `finishPlacemark` nulls `mTrack`.
  ~KmlHandler() override {
    delete mTrack;
    for (WayPoint* point : mTrackPoints) delete point;
    for (Track* track : mWayPoints) delete track;
  }

  void onOpen(const char* name, mxml_node_t* element) override {
    mPath.emplace_back(name);
    if (named(name, "kml")) {
      mSawRoot = true;
    } else if (named(name, "Placemark")) {
      // A new Placemark discards any track still being built.
      delete mTrack;
      mTrack = new Track;
      mPlacemarkName.clear();
      mPointPlacemark = false;
      mPlacemarkPoint.reset();
    } else if (named(name, "Track") && mTrack) {
      mWhens.clear();
      for (WayPoint* point : mTrackPoints) delete point;
      mTrackPoints.clear();
    } else if (named(name, "SimpleArrayData")) {
      const char* arrayName = mxmlElementGetAttr(element, "name");
      mArrayName = arrayName ? arrayName : "";
      // Values are counted from 0 for each array, so the nth <value> belongs to the nth coord of
      // the open track.
      mArrayIndex = 0;
    } else if (named(name, "Point")) {
      mPointPlacemark = true;
    }
  }

  void onClose(const char* name, const std::string& text) override {
    // The closed element is popped first, so `mPath.back()` is its parent.
    if (!mPath.empty()) mPath.pop_back();
    const std::string parent = mPath.empty() ? std::string() : mPath.back();
    if (named(name, "name")) {
      if (parent == "Placemark") mPlacemarkName = text;
      // The last folder or document name closed is used for placemarks that have no name.
      if (parent == "Folder" || parent == "Document") mFolderName = text;
    } else if (named(name, "coordinates")) {
      readCoordinates(parent, text);
    } else if (named(name, "when") && parent == "Track") {
      // `finishGxTrack` treats a negative result as no time.
      mWhens.push_back(ParseGpxTime(text.c_str()));
    } else if (named(name, "coord") && parent == "Track") {
      WayPoint* point = pointFrom(split(text, isSpace));
      if (point) {
        mTrackPoints.push_back(point);
      } else {
        mTrackPoints.push_back(nullptr);  // keeps the pairing with <when>
      }
    } else if (named(name, "value") && parent == "SimpleArrayData") {
      readArrayValue(text);
    } else if (named(name, "Track") && mTrack) {
      finishGxTrack();
    } else if (named(name, "Placemark")) {
      finishPlacemark();
    }
  }

  void onCutOff(const char* name, const std::string& text) override {
    if (!named(name, "coordinates") || mPath.size() < 2) return;
    // The last tuple may be cut short: the complete ones before it count.
    const size_t lastBlank = text.find_last_of(" \t\r\n");
    if (lastBlank == std::string::npos) return;
    // The cut-off element is still on `mPath`, so the second-to-last entry is its parent. For
    // example, "1,2,0 3,4,0 5,4" is read as "1,2,0 3,4,0". Text without any blank may be one
    // incomplete tuple, so it is not read.
    readCoordinates(mPath[mPath.size() - 2], text.substr(0, lastBlank));
  }

  TrackReadResult finish(bool complete, const std::string& error) {
    // Point placemarks are added only here, after every track placemark. Without a <kml> root the
    // result is a failure whatever was read; damaged XML still returns the tracks with a message.
    if (mTrack) finishPlacemark();  // cut off inside a placemark
    for (Track* track : mWayPoints) mGpx->addTrack(track);
    mWayPoints.clear();
    if (!mSawRoot) {
      return trackread::failure(trackread::readError(kFormat, _("no <kml> element"), error));
    }
    std::string message;
    if (!complete) message = trackread::readError(kFormat, _("the XML text is damaged"), error);
    return trackread::finish(std::move(mGpx), kFormat, message);
  }

 private:
  void readCoordinates(const std::string& parent, const std::string& text) {
    if (!mTrack) return;
    const auto tuples = split(text, isSpace);
    if (parent == "Point") {
      if (!tuples.empty()) {
        // Only the first tuple of a Point is kept. It becomes a way point only if the placemark
        // ends with no track points.
        mPlacemarkPoint.reset(pointFrom(split(tuples[0], [](char c) { return c == ','; })));
      }
      return;
    }
    // Several LineStrings in one placemark are appended to the same track in document order.
    if (parent != "LineString" && parent != "LinearRing") return;
    for (std::string_view tuple : tuples) {
      if (WayPoint* point = pointFrom(split(tuple, [](char c) { return c == ','; }))) {
        mTrack->addWayPoint(point);
      }
    }
  }

  void readArrayValue(const std::string& text) {
    // The index advances even when the value is skipped, so later values stay paired with their
    // points.
    const size_t index = mArrayIndex++;
    if (index >= mTrackPoints.size() || !mTrackPoints[index]) return;
    double value = 0;
    if (!trackread::parseNumber(text, value)) return;
    WayPoint* point = mTrackPoints[index];
    // Array names are matched exactly, and values of any other array are ignored.
    if (mArrayName == "heartrate" || mArrayName == "heart_rate" || mArrayName == "hr") {
      point->setHeartRate(value);
    } else if (mArrayName == "cadence" || mArrayName == "cad") {
      point->setCadence(value);
    } else if (mArrayName == "power" || mArrayName == "watts") {
      point->setPower(value);
    } else if (mArrayName == "temperature" || mArrayName == "atemp") {
      point->setTemperature(value);
    }
  }

  // The points of a gx:Track, with the time of the <when> of the same
  // place in the list.
  void finishGxTrack() {
    // Null entries are skipped. A point without a matching <when>, or with a negative one, is
    // added without a time. The points now belong to `mTrack`, so the list is cleared without
    // deleting them.
    for (size_t i = 0; i < mTrackPoints.size(); ++i) {
      WayPoint* point = mTrackPoints[i];
      if (!point) continue;
      if (i < mWhens.size() && mWhens[i] >= 0) trackread::setPointTime(*point, mWhens[i]);
      mTrack->addWayPoint(point);
    }
    mTrackPoints.clear();
    mWhens.clear();
  }

  void finishPlacemark() {
    // A gx:Track left open when the placemark ends still gives its points.
    if (!mTrackPoints.empty()) finishGxTrack();
    Track* track = mTrack;
    mTrack = nullptr;
    if (track->getWayPointCount() > 0) {
      track->setTrackName(mPlacemarkName.empty() ? mFolderName : mPlacemarkName);
      mGpx->addTrack(track);
    } else {
      delete track;
      // A placemark without track points is dropped. Its Point becomes a one-point track in
      // `mWayPoints`, named after the placemark.
      if (mPointPlacemark && mPlacemarkPoint) {
        mWayPoints.push_back(trackread::wayPointTrack(mPlacemarkPoint.release(), mPlacemarkName));
      }
    }
    mPlacemarkPoint.reset();
  }

  std::unique_ptr<Gpx> mGpx;
  std::vector<std::string> mPath;
  Track* mTrack = nullptr;  // the placemark being read
  std::string mPlacemarkName;
  std::string mFolderName;
  bool mPointPlacemark = false;
  std::unique_ptr<WayPoint> mPlacemarkPoint;
  std::vector<long> mWhens;
  std::vector<WayPoint*> mTrackPoints;  // of the open gx:Track; null for unreadable ones
  std::string mArrayName;
  size_t mArrayIndex = 0;
  // One-point tracks of Point placemarks, held back until `finish`.
  std::vector<Track*> mWayPoints;
  bool mSawRoot = false;
};

}  // namespace

TrackReadResult ReadKmlBuffer(const char* text) {
  KmlHandler handler;
  std::string error;
  // A null text is read as empty. `complete` is false when the event reader stopped early, and
  // `error` then says where.
  const bool complete = ReadXmlEvents(text ? text : "", handler, error);
  return handler.finish(complete, error);
}
