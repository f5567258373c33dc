#include "NavigationLogic.h"

#include <stdexcept>

namespace NavigationLogic {

int normalizeAngle(int value) { return ((value % 360) + 360) % 360; }

int parseAngle(const std::string& text) {
  size_t used = 0;
  const int value = std::stoi(text, &used, 10);
  if (used != text.size()) throw std::invalid_argument("angle");
  return normalizeAngle(value);
}

}  // namespace NavigationLogic
