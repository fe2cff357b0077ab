/*
 * Checks that a value too large for int, infinite or not a number still ends as a defined int,
 * first through Truncate_to_int alone and then through the bar value that Compare_demand leaves in
 * the state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "recording_events.h"
#include "state/numeric.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

// -0.01 gives 0 because the fraction is dropped, not rounded down; NaN is pinned to INT_MIN, like
// values below the range.
TEST(TruncateToInt, TruncatesTowardZeroAndPinsWhatIntCannotHold) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int expected;
  } cases[] = {{2.9, 2},       {-2.9, -2},      {-0.01, 0},       {1e12, INT_MAX},
               {inf, INT_MAX}, {-inf, INT_MIN}, {-1e12, INT_MIN}, {std::nan(""), INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(Truncate_to_int(c.value), c.expected) << c.value;
}

class IterationBarTest : public TempDirTest {};

// A demand so small that the percentage deviation overflows single
// precision: the bar value is pinned, not undefined.
TEST_F(IterationBarTest, OverflowedDeviationGivesTheTopValue) {
  state.n_cover = 1;
  state.n_regions = 1;
  state.nrows = state.ncols = 1;
  state.cellsize = 1;
  state.output_switch = 2;
  state.iteration_mode = 0;
  state.cells_in_region[0] = 1;
  state.demand_scale[0][0] = 1;
  // One allocated cell against 1e-300 is a deviation near 1e302 percent, past the float limit of
  // about 3.4e38.
  state.demand[0][0] = 1e-300;
  Make_mat(run_.state, run_.log);
  state.alloc_map[0][0][0] = 1;
  Reset_iteration(run_.state);
  state.iteration = 1;
  Compare_demand(run_.state, run_.log);
  EXPECT_TRUE(std::isinf(state.total_dev));
  EXPECT_EQ(state.iterbar_value, INT_MAX);
}

}  // namespace
}  // namespace tervano::testing
