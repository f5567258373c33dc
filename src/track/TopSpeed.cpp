#include "TopSpeed.h"

#include <algorithm>
#include <limits>

void TopSpeed::add(long seconds, double metres) {
  const double s = static_cast<double>(std::max(1L, seconds));
  mSteps[mAdded & (kRing - 1)] = {s, metres, metres / s * 3.6};
  ++mAdded;
  // A step is judged once its neighbours after it are in.
  if (mAdded > kNeighbours) decide(mAdded - 1 - kNeighbours, mAdded - 1);
}

void TopSpeed::finish() {
  while (mDecided < mAdded) decide(mDecided, mAdded - 1);
  if (mBest < 0 && mWindowSeconds > 0) mBest = mWindowMetres / mWindowSeconds * 3.6;
}

std::optional<double> TopSpeed::kmh() const {
  return mBest >= 0 ? std::optional<double>(mBest) : std::nullopt;
}

void TopSpeed::decide(long j, long last) {
  static_assert(kRing > 2 * kNeighbours, "the ring holds a step and its neighbours");
  const Step& step = mSteps[j & (kRing - 1)];
  mDecided = j + 1;
  const long from = std::max(0L, j - kNeighbours), to = std::min(last, j + kNeighbours);
  auto glitch = [&step](double reference) { return step.speed > kGlitchFactor * reference + kGlitchMargin; };
  // A step no faster than the margin is never a glitch; most others are no
  // faster than twice the slowest around them allows (the step itself may
  // count among them: as the slowest it is no glitch); only the rest need
  // the median.
  if (step.speed <= kGlitchMargin) {
    addToWindow(step);
    return;
  }
  double slowest = std::numeric_limits<double>::infinity();
  for (long o = from; o <= to; ++o) slowest = std::min(slowest, mSteps[o & (kRing - 1)].speed);
  if (to > from && glitch(slowest)) {
    double around[2 * kNeighbours];
    int count = 0;
    for (long o = from; o <= to; ++o) {
      if (o != j) around[count++] = mSteps[o & (kRing - 1)].speed;
    }
    std::nth_element(around, around + count / 2, around + count);
    double median = around[count / 2];
    if (count % 2 == 0) median = (median + *std::max_element(around, around + count / 2)) / 2;
    if (glitch(median)) return;
  }
  addToWindow(step);
}

void TopSpeed::addToWindow(const Step& step) {
  mWindow[mWindowEnd++ & (kWindowRing - 1)] = step;
  mWindowSeconds += step.seconds;
  mWindowMetres += step.metres;
  // The shortest stretch that ends with this step.
  while (mWindowEnd - mWindowFirst > 1) {
    const Step& first = mWindow[mWindowFirst & (kWindowRing - 1)];
    if (!isStretch(mWindowEnd - mWindowFirst - 1, mWindowSeconds - first.seconds)) break;
    mWindowSeconds -= first.seconds;
    mWindowMetres -= first.metres;
    ++mWindowFirst;
  }
  if (isStretch(mWindowEnd - mWindowFirst, mWindowSeconds)) {
    mBest = std::max(mBest, mWindowMetres / mWindowSeconds * 3.6);
  }
}
