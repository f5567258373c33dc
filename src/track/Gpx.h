// A loaded GPX document: its bounds and its tracks, routes and way points
// (each made into a Track), in the reader's order.
#pragma once

#include <string>
#include <vector>

class Track;

class Gpx {
 public:
  Gpx() = default;
  Gpx(const Gpx&) = delete;
  Gpx& operator=(const Gpx&) = delete;
  virtual ~Gpx();

  void setCreator(const std::string& creator) { mCreator = creator; }
  const std::string& getCreator() const { return mCreator; }
  void setVersion(const std::string& version) { mVersion = version; }
  const std::string& getVersion() const { return mVersion; }

  void setMinLatitude(double value) { mMinLatitude = value; }
  double getMinLatitude() const { return mMinLatitude; }
  void setMinLongitude(double value) { mMinLongitude = value; }
  double getMinLongitude() const { return mMinLongitude; }
  void setMaxLatitude(double value) { mMaxLatitude = value; }
  double getMaxLatitude() const { return mMaxLatitude; }
  void setMaxLongitude(double value) { mMaxLongitude = value; }
  double getMaxLongitude() const { return mMaxLongitude; }

  // Appends the track; the document owns it from now on.
  void addTrack(Track* track);
  long getTrackCount() const { return static_cast<long>(mTracks.size()); }
  // The track at `index`, or null when out of range.
  Track* getTrack(long index) const;
  // The first track whose name equals `name` exactly, or null.
  Track* getTrackByName(const std::string& name) const;

 private:
  std::string mCreator;
  std::string mVersion;
  double mMinLatitude = 0;
  double mMinLongitude = 0;
  double mMaxLatitude = 0;
  double mMaxLongitude = 0;
  std::vector<Track*> mTracks;
};
