/*
 * A Track owns its way points: addWayPoint takes raw pointers that the destructor deletes, and
 * copying is deleted so that no two tracks free the same point. Names and numbers are trimmed
 * before they are stored.
 */
#include "Track.h"

#include <cctype>
#include <stdexcept>

#include "WayPoint.h"
#include "sorvexc.h"

namespace {
std::string trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}
}  // namespace

Track::~Track() {
  for (WayPoint* point : mWayPoints) delete point;
}

void Track::setTrackName(const std::string& name) { mTrackName = trimmed(name); }

void Track::setTrackNumber(const std::string& number) {
  const std::string text = trimmed(number);
  mTrackNumber = 0;
  try {
    size_t consumed = 0;
    // std::stol throws invalid_argument or out_of_range, and both derive from logic_error. " 12 "
    // gives 12, while "12a" consumes 2 of its 3 characters and so gives 0.
    const long value = std::stol(text, &consumed, 10);
    if (consumed == text.size()) mTrackNumber = value;
  } catch (const std::logic_error&) {
    // no digits or out of range: the number stays 0
  }
}

void Track::addWayPoint(WayPoint* point) { mWayPoints.push_back(point); }

WayPoint* Track::getWayPoint(long index) const {
  // The cast turns a negative index into a huge unsigned value, so this one comparison rejects
  // both ends; -1 fails here.
  if (static_cast<unsigned long>(index) < mWayPoints.size()) return mWayPoints[index];
  sxLog(SX_ERROR, "Invalid track index");
  return nullptr;
}
