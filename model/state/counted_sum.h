// Float sums of one constant, made from an integer count: a run in parts
// adds up counts, never floats, and still gives the bits of the sum one
// process folds cell by cell.
#pragma once

#include <algorithm>

namespace tervano {

// The float that 0 becomes by adding 1.0f n times: each count up to 2^24
// exactly, and no more, as 2^24 + 1 rounds back to 2^24 (to even).
inline float Ones_added(long long n) {
  constexpr long long EXACT_LIMIT = 1LL << 24;
  return static_cast<float>(std::min(n, EXACT_LIMIT));
}

}  // namespace tervano
