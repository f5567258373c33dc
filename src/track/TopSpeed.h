// The top speed of a recording, fed step by step, that survives GPS
// glitches.
//
// A step whose speed exceeds kGlitchFactor times the median of its
// kNeighbours neighbours on either side plus kGlitchMargin km/h is left out:
// a point far off the track, a time stamp out of step, or a few steps a
// receiver made up while it had no fix. The top speed is then the
// fastest stretch of the steps left that lasts at least kTopSpeedWindow
// seconds and holds kTopSpeedSteps steps, or lasts kLongStretch seconds
// (one or two quick steps among slow ones are no top speed, while a sparse
// recording's long steps count alone); or the average of all steps when
// the recording is shorter than that.
#pragma once

#include <optional>

class TopSpeed {
 public:
  static constexpr double kTopSpeedWindow = 5.0;  // seconds
  static constexpr long kTopSpeedSteps = 3;
  static constexpr double kLongStretch = 30.0;  // seconds
  static constexpr double kGlitchFactor = 2.0;
  static constexpr double kGlitchMargin = 20.0;  // km/h
  static constexpr long kNeighbours = 8;

  // The next step with time passing: its whole seconds (at least 1) and
  // its metres.
  void add(long seconds, double metres);
  // Decides the last steps; call once after the last add.
  void finish();

  // km/h; empty without a step.
  std::optional<double> kmh() const;

 private:
  struct Step {
    double seconds, metres, speed;
  };
  // Keeps or leaves out step j while steps up to `last` are known.
  void decide(long j, long last);
  void addToWindow(const Step& step);
  // Whether `steps` steps of `seconds` together make a stretch for the top
  // speed.
  static bool isStretch(long steps, double seconds) {
    return seconds >= kTopSpeedWindow && (steps >= kTopSpeedSteps || seconds >= kLongStretch);
  }

  // A power of two; holds steps j - kNeighbours to j + kNeighbours.
  static constexpr long kRing = 32;
  Step mSteps[kRing] = {};
  long mAdded = 0, mDecided = 0;
  // The kept steps of the current stretch, a ring. Steps are popped while
  // the rest still makes a stretch, so what stays has fewer than
  // kTopSpeedSteps steps or less than kTopSpeedWindow seconds besides its
  // first step: with at least a second a step, at most six are ever in it.
  static constexpr long kWindowRing = 8;
  static_assert(kWindowRing >= kTopSpeedWindow + 2 && kWindowRing > kTopSpeedSteps + 1,
                "the window ring holds a stretch");
  Step mWindow[kWindowRing] = {};
  long mWindowFirst = 0, mWindowEnd = 0;  // steps in the ring, counted from the start
  double mWindowSeconds = 0, mWindowMetres = 0, mBest = -1;
};
