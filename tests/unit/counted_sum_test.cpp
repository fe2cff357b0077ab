// The float sums made from integer counts give the bits of the sum folded
// cell by cell.
#include "state/counted_sum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace tervano::testing {
namespace {

TEST(OnesAdded, IsTheFoldOfOneNTimes) {
  // Past 2^24 the fold stops growing: checked on both sides of it.
  const long long checks[] = {
      0, 1, 2, 3, 1000, (1 << 23) + 1, (1 << 24) - 1, 1 << 24, (1 << 24) + 1, (1 << 24) + 7};
  float fold = 0;
  long long n = 0;
  for (long long check : checks) {
    for (; n < check; ++n) fold += 1.0f;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Ones_added(n)), std::bit_cast<std::uint32_t>(fold))
        << n << " ones";
  }
  EXPECT_EQ(Ones_added((1LL << 24) + 7), 16777216.0f);
  EXPECT_EQ(Ones_added(5000000000LL), 16777216.0f);
}

}  // namespace
}  // namespace tervano::testing
