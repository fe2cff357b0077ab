// The fast solver's step on hand-made areas: a Newton step of two types on
// a first guess of their margin, and the end of its patience, after which
// the best pass's variables come back and the classic step takes the year.
#include "engine/fast_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "run/run.h"
#include "state/state.h"

namespace tervano {
namespace {

// Two types in one set of 100 cells of area 1, demands 60 and 40.
ModelState Two_types() {
  ModelState state;
  state.n_cover = 2;
  state.n_regions = 1;
  state.cover_codes[0] = 0;
  state.cover_codes[1] = 1;
  state.cellsize = 1;
  state.cells_in_region[0] = 100;
  state.demand[0][0] = 60;
  state.demand[0][1] = 40;
  state.max_avg_diff = 1;
  state.max_ind_diff = 1;
  state.solver = Solver::fast;
  Reset_iteration(state);
  return state;
}

// Deviations as the demand comparison takes them (percent of the demand).
void Compare(ModelState& state, Areas& areas, double first, double second) {
  ++state.iteration;
  areas[0][0] = first;
  areas[0][1] = second;
  const double dev0 = std::abs(first - 60) / 60 * 100, dev1 = std::abs(second - 40) / 40 * 100;
  state.max_dev = static_cast<float>(std::max(dev0, dev1));
  state.total_dev = static_cast<float>(dev0 + dev1);
}

// The first guess spreads a type's cells evenly over its rivals: a margin
// of 100 / 2 = 50 cells per unit. Type 0 has 10 cells too few, so the step
// removes the surplus (-10, +10) with 50 (dp0 - dp1) = -10, dp0 = -dp1:
// dp0 = -0.1, cut to the first radius of 0.05.
TEST(FastSolverStep, FirstStepMovesTowardsTheDemandWithinItsRadius) {
  ModelState state = Two_types();
  Areas areas = {};
  Compare(state, areas, 50, 50);
  ASSERT_TRUE(Step_fast_solver(state, areas));
  EXPECT_FLOAT_EQ(state.iter[0][0], 0.45f);
  EXPECT_FLOAT_EQ(state.iter[0][1], 0.55f);
}

TEST(FastSolverStep, GivesTheYearToTheClassicStepFromItsBestPass) {
  ModelState state = Two_types();
  Areas areas = {};
  Compare(state, areas, 59, 41);  // the best pass: 2.5 % off
  ASSERT_TRUE(Step_fast_solver(state, areas));
  const float best[2] = {0.5f, 0.5f};
  // Passes farther off, as whole cells that jump back and forth.
  for (int pass = 0; pass < 24; ++pass) {
    Compare(state, areas, pass % 2 == 0 ? 70 : 50, pass % 2 == 0 ? 30 : 50);
    ASSERT_TRUE(Step_fast_solver(state, areas)) << pass;
  }
  Compare(state, areas, 70, 30);
  ASSERT_TRUE(Step_fast_solver(state, areas));  // the 25th without a better pass
  EXPECT_EQ(state.iter[0][0], best[0]);
  EXPECT_EQ(state.iter[0][1], best[1]);
  Compare(state, areas, 59, 41);
  EXPECT_FALSE(Step_fast_solver(state, areas));
  // A new year starts the solver afresh.
  Reset_iteration(state);
  Compare(state, areas, 50, 50);
  EXPECT_TRUE(Step_fast_solver(state, areas));
}

}  // namespace
}  // namespace tervano
