/*
 * Holds the document's tracks in reader order and deletes each track it was given when the
 * document is destroyed.
 */
#include "Gpx.h"

#include "Track.h"

Gpx::~Gpx() {
  for (Track* track : mTracks) delete track;
}

void Gpx::addTrack(Track* track) { mTracks.push_back(track); }

Track* Gpx::getTrack(long index) const {
  // A negative index becomes a huge unsigned value, so it also returns null.
  if (static_cast<unsigned long>(index) < mTracks.size()) return mTracks[index];
  return nullptr;
}

Track* Gpx::getTrackByName(const std::string& name) const {
  for (Track* track : mTracks) {
    if (track && track->getTrackName() == name) return track;
  }
  return nullptr;
}
