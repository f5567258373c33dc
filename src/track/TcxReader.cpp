// Reading TCX documents through the XML event stream.
#include "TcxReader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "AppText.h"
#include "GpxAnalyzer.h"
#include "TrackReaderSupport.h"
#include "XmlEventReader.h"

namespace {

// The format name that trackread::readError puts in front of each message, giving for example
// "TCX: the XML text is damaged (...)".
constexpr const char* kFormat = "TCX";

bool named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

using trackread::parseNumber;

// Builds a Gpx from the events of ReadXmlEvents: onOpen for each start tag, onClose with the
// element's text for each end tag, then one call to finish. Half-built tracks and points are held
// as raw pointers until they are handed to a Track or to mGpx; the destructor deletes whatever is
// still held.
class TcxHandler : public XmlEventHandler {
 public:
  TcxHandler() : mGpx(std::make_unique<Gpx>()) {}
  ~TcxHandler() override {
    delete mTrack;
    delete mPoint;
    delete mCoursePoint;
    for (Track* track : mWayPoints) delete track;
  }

  void onOpen(const char* name, mxml_node_t*) override {
    // Every name is pushed, known or not, so the pop in onClose always matches it.
    mPath.push_back(name);
    if (named(name, "TrainingCenterDatabase")) {
      mSawRoot = true;
    } else if (named(name, "Activity") || named(name, "Course")) {
      // An Activity or Course opened before the previous one closed replaces it, and the earlier
      // track is deleted with its points.
      delete mTrack;
      mTrack = new Track;
    } else if (named(name, "Trackpoint") && mTrack) {
      delete mPoint;
      mPoint = new WayPoint;
      // The flags are reset for each point, so the coordinates of the previous point cannot make
      // this one valid.
      mHasLatitude = mHasLongitude = false;
    } else if (named(name, "CoursePoint")) {
      delete mCoursePoint;
      mCoursePoint = new WayPoint;
      mCoursePointName.clear();
      mHasLatitude = mHasLongitude = false;
    }
  }

  void onClose(const char* name, const std::string& text) override {
    if (!mPath.empty()) mPath.pop_back();
    // After the pop, the back of the path is the element that encloses this one; at the top level
    // the parent is "".
    const char* parent = mPath.empty() ? "" : mPath.back().c_str();
    // Values go to the open Trackpoint first, and to the open CoursePoint only when no Trackpoint
    // is open.
    WayPoint* point = mPoint ? mPoint : mCoursePoint;
    if (named(name, "Trackpoint")) {
      // Only a point with both coordinates in range is kept, and the track takes ownership of it;
      // any other point, such as one with heart rate only, is deleted here.
      if (mPoint && mHasLatitude && mHasLongitude && mTrack) {
        mTrack->addWayPoint(mPoint);
      } else {
        delete mPoint;
      }
      mPoint = nullptr;
    } else if (named(name, "CoursePoint")) {
      if (mCoursePoint && mHasLatitude && mHasLongitude) {
        // Each course point becomes a track of its own, held until finish so that it follows the
        // activity tracks in the document.
        mWayPoints.push_back(trackread::wayPointTrack(mCoursePoint, mCoursePointName));
      } else {
        delete mCoursePoint;
      }
      mCoursePoint = nullptr;
    } else if (named(name, "Activity") || named(name, "Course")) {
      // The track is handed over even when it has no point; trackread::finish is what counts the
      // points.
      if (mTrack) mGpx->addTrack(mTrack);
      mTrack = nullptr;
    } else if (point) {
      readPointValue(point, name, parent, text);
    } else if (mTrack && (named(name, "Id") || named(name, "Name")) &&
               (named(parent, "Activity") || named(parent, "Course"))) {
      // Only a direct child of the Activity or Course is read. An Id fills the name only while it
      // is empty, and a Name always replaces it.
      if (mTrack->getTrackName().empty() || named(name, "Name")) mTrack->setTrackName(text);
    }
  }

  TrackReadResult finish(bool complete, const std::string& error) {
    // A track cut off keeps its complete points.
    if (mTrack) {
      mGpx->addTrack(mTrack);
      mTrack = nullptr;
    }
    for (Track* track : mWayPoints) mGpx->addTrack(track);
    mWayPoints.clear();
    // Without the root element the read fails, and any tracks already added are dropped with mGpx.
    if (!mSawRoot) {
      return trackread::failure(
          trackread::readError(kFormat, _("no <TrainingCenterDatabase> element"), error));
    }
    std::string message;
    // When the XML breaks off, the points read so far are kept beside the message.
    if (!complete) message = trackread::readError(kFormat, _("the XML text is damaged"), error);
    return trackread::finish(std::move(mGpx), kFormat, message);
  }

 private:
  void readPointValue(WayPoint* point, const char* name, const char* parent,
                      const std::string& text) {
    double value = 0;
    if (named(name, "Time")) {
      const long second = ParseGpxTime(text.c_str());
      // A time that ParseGpxTime rejects (a negative result) leaves the point without a time.
      if (second >= 0) {
        point->setTime(text);
        point->setSecond(second);
      }
    } else if (named(name, "LatitudeDegrees")) {
      // A bad or out-of-range latitude clears the flag, so the point is dropped even if an earlier
      // latitude in it was good.
      mHasLatitude = parseNumber(text, value) && value >= -90 && value <= 90;
      if (mHasLatitude) point->setLatitude(value);
    } else if (named(name, "LongitudeDegrees")) {
      mHasLongitude = parseNumber(text, value) && value >= -180 && value <= 180;
      if (mHasLongitude) point->setLongitude(value);
    } else if (named(name, "AltitudeMeters")) {
      if (parseNumber(text, value)) point->setElevation(value);
    } else if (named(name, "Value") && named(parent, "HeartRateBpm")) {
      if (parseNumber(text, value)) point->setHeartRate(value);
    } else if (named(name, "Cadence") || named(name, "RunCadence")) {
      // The first of Cadence or RunCadence in a point wins.
      if (parseNumber(text, value) && !point->hasCadence()) point->setCadence(value);
    } else if (named(name, "Watts")) {
      if (parseNumber(text, value)) point->setPower(value);
    } else if (named(name, "Name") && point == mCoursePoint) {
      mCoursePointName = text;
    }
  }

  std::unique_ptr<Gpx> mGpx;
  std::vector<std::string> mPath;  // names of the open elements
  Track* mTrack = nullptr;
  WayPoint* mPoint = nullptr;
  WayPoint* mCoursePoint = nullptr;
  std::string mCoursePointName;
  std::vector<Track*> mWayPoints;
  bool mHasLatitude = false;
  bool mHasLongitude = false;
  bool mSawRoot = false;
};

}  // namespace

// A null text is read as empty, which then fails at finish because there is no root element.
TrackReadResult ReadTcxBuffer(const char* text) {
  TcxHandler handler;
  std::string error;
  const bool complete = ReadXmlEvents(text ? text : "", handler, error);
  return handler.finish(complete, error);
}
