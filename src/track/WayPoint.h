// One position of a GPX document with its optional height, time and texts.
#pragma once

#include <string>

class WayPoint {
 public:
  WayPoint() = default;
  WayPoint(const WayPoint&) = delete;
  WayPoint& operator=(const WayPoint&) = delete;
  virtual ~WayPoint() = default;

  void setLatitude(double latitude) { mLatitude = latitude; }
  double getLatitude() const { return mLatitude; }
  void setLongitude(double longitude) { mLongitude = longitude; }
  double getLongitude() const { return mLongitude; }
  void setElevation(double elevation) { mElevation = elevation; }
  double getElevation() const { return mElevation; }
  // Seconds since the Unix epoch (UTC); -1 when a time text failed to
  // parse; 0 when the point has no time.
  void setSecond(long second) { mSecond = second; }
  long getSecond() const { return mSecond; }

  void setTime(const std::string& time) { mTime = time; }
  const std::string& getTime() const { return mTime; }
  void setName(const std::string& name) { mName = name; }
  const std::string& getName() const { return mName; }
  void setComment(const std::string& comment) { mComment = comment; }
  const std::string& getComment() const { return mComment; }
  void setDescription(const std::string& description) { mDescription = description; }
  const std::string& getDescription() const { return mDescription; }

 private:
  double mLatitude = 0;
  double mLongitude = 0;
  double mElevation = 0;
  std::string mTime;   // exactly as it stood in the file
  long mSecond = 0;
  std::string mName;
  std::string mComment;
  std::string mDescription;
};
