// Small rules of the view's navigation that need no window: angle texts and
// the horizontal place of controls that keep their distance from the right
// edge.
#pragma once

#include <string>

class Track;

namespace NavigationLogic {

// The step (a, a + 1) whose direction is the direction of travel at point
// `index`: the step leaving it, or, where the track stands still there, the
// last step before it that moves (the first one after it at the start);
// -1 when no step of the track moves.
long headingStep(const Track& track, long index);

// The angle in 0..359 (-5 gives 355, 365 gives 5).
int normalizeAngle(int value);
// A whole number of degrees, normalised; throws std::invalid_argument for
// an empty or non-numeric text and for characters after the number
// (std::out_of_range for numbers beyond int).
int parseAngle(const std::string& text);
// Where a control first placed at initialX goes in a window of another width.
inline int responsiveX(int initialX, int windowWidth, int initialWindowWidth) {
  return initialX + windowWidth - initialWindowWidth;
}

}  // namespace NavigationLogic
