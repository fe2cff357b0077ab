// Conversions shared by the run and the engine.
#pragma once

#include <climits>
#include <cmath>

namespace tervano {

// Conversion to int truncating toward zero. Values beyond int's range (the
// logarithm of 0 or of an overflowed total, say) are pinned to its ends
// instead of being undefined.
inline int Truncate_to_int(double value) {
  if (std::isnan(value) || value <= INT_MIN) return INT_MIN;
  if (value >= INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

}  // namespace tervano
