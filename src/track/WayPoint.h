// One position of a GPX document with its optional height, time, sensor
// values and texts.
#pragma once

#include <cmath>
#include <limits>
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
  // Sets the height and marks the point as having one.
  void setElevation(double elevation) {
    mElevation = elevation;
    mHasElevation = true;
  }
  // Forgets the height: the point has none (getElevation gives 0).
  void clearElevation() {
    mElevation = 0;
    mHasElevation = false;
  }
  double getElevation() const { return mElevation; }
  bool hasElevation() const { return mHasElevation; }

  // Sensor values recorded with the point (heart rate in beats a minute,
  // cadence in revolutions or steps a minute, power in watts, temperature in
  // degrees Celsius); NaN when the point has none.
  void setHeartRate(double bpm) { mHeartRate = static_cast<float>(bpm); }
  double getHeartRate() const { return mHeartRate; }
  bool hasHeartRate() const { return std::isfinite(mHeartRate); }
  void setCadence(double rpm) { mCadence = static_cast<float>(rpm); }
  double getCadence() const { return mCadence; }
  bool hasCadence() const { return std::isfinite(mCadence); }
  void setPower(double watts) { mPower = static_cast<float>(watts); }
  double getPower() const { return mPower; }
  bool hasPower() const { return std::isfinite(mPower); }
  void setTemperature(double celsius) { mTemperature = static_cast<float>(celsius); }
  double getTemperature() const { return mTemperature; }
  bool hasTemperature() const { return std::isfinite(mTemperature); }
  // Seconds since the Unix epoch (UTC); -1 when a time text failed to
  // parse; 0 when the point has no time.
  void setSecond(long second) { mSecond = second; }
  long getSecond() const { return mSecond; }
  // Whether the point carries a time that could be read (0 stands for no
  // time, -1 for one that could not be read).
  bool hasTime() const { return mSecond != 0 && mSecond != -1; }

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
  bool mHasElevation = false;
  float mHeartRate = std::numeric_limits<float>::quiet_NaN();
  float mCadence = std::numeric_limits<float>::quiet_NaN();
  float mPower = std::numeric_limits<float>::quiet_NaN();
  float mTemperature = std::numeric_limits<float>::quiet_NaN();
  std::string mTime;   // exactly as it stood in the file
  long mSecond = 0;
  std::string mName;
  std::string mComment;
  std::string mDescription;
};
