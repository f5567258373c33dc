// A track, a route, or a single way point made into a track: a name, a
// number and the points in file order.
#pragma once

#include <string>
#include <vector>

class WayPoint;

// What a track was in its file.
enum class TrackKind { Track, Route, WayPoint };

class Track {
 public:
  Track() = default;
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;
  virtual ~Track();

  // Stores the name without leading and trailing white space.
  void setTrackName(const std::string& name);
  const std::string& getTrackName() const { return mTrackName; }
  // Stores the trimmed text as a whole number, or 0 when it is not one.
  void setTrackNumber(const std::string& number);
  void setTrackNumber(long number) { mTrackNumber = number; }
  long getTrackNumber() const { return mTrackNumber; }
  void setKind(TrackKind kind) { mKind = kind; }
  TrackKind getKind() const { return mKind; }

  // Appends the point; the track owns it from now on.
  void addWayPoint(WayPoint* point);
  long getWayPointCount() const { return static_cast<long>(mWayPoints.size()); }
  // The point at `index`, or null (with a log line) when out of range.
  WayPoint* getWayPoint(long index) const;

 private:
  std::string mTrackName;
  long mTrackNumber = 0;
  TrackKind mKind = TrackKind::Track;
  std::vector<WayPoint*> mWayPoints;
};
