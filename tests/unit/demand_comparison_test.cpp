/*
 * Checks what one call of Compare_demand does with a finished allocation. The call sums the
 * allocated area of each type, measures its deviation from the demand, moves the type's iteration
 * variable by a randomly scaled step, keeps that variable within bounds and logs a line unless the
 * output switch silences it. The tests fill the state by hand, make the call and compare the
 * results, mostly bit for bit, so the order of additions and of random draws matters as much as
 * the formulas. Tables of cases start from a fresh ModelState each time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "run/log.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

// One row of cells in region 0, one iteration set with scale 1.
class DemandComparisonTest : public TempDirTest {
 protected:
  // The dimensions are set before Make_mat, which makes the maps for them. Demand is left alone,
  // so a type that a test gives none is measured against 0.
  void Set_up(int n_cover, int ncols, float cellsize, int iteration_mode) {
    state.n_cover = n_cover;
    state.n_regions = 1;
    state.nrows = 1;
    state.ncols = ncols;
    state.cellsize = cellsize;
    state.iteration_mode = iteration_mode;
    state.output_switch = 2;  // quiet unless a test wants the log line
    state.cells_in_region[0] = ncols;
    Make_mat(run_.state, run_.log);
    for (int k = 0; k < n_cover; ++k) {
      state.cover_codes[k] = k;
      state.demand_scale[0][k] = 1;
      state.iter[0][k] = 0.5f;
    }
  }
  // Allocates cells [first, first + count) to a type.
  void Allocate_cells(int type, int first, int count) {
    // Each type has its own map, so allocating a cell to one type does not take it from another.
    for (int col = first; col < first + count; ++col) state.alloc_map[type][0][col] = 1;
  }
};

TEST_F(DemandComparisonTest, ResetSetsEveryVariableToOneHalf) {
  Set_up(3, 1, 1, 0);
  state.iter[0][1] = -0.3f;
  state.iteration = 812;
  Reset_iteration(run_.state);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(state.iter[0][k], 0.5f);
  EXPECT_EQ(state.iteration, 0);
}

TEST_F(DemandComparisonTest, AreaIsSummedInFloatCellByCell) {
  // Ten cells of 0.1 summed in float give 1 + 2^-23 (in double, 1.0000000149).
  // The protected cell counts for its region, the no-data cell does not.
  Set_up(1, 11, 0.1f, 1);
  // All 11 cells are allocated; without the no-data cell 10 are summed, the protected one among
  // them.
  Allocate_cells(0, 0, 11);
  state.region_map[0][3] = PROTECTED_BASE;
  state.region_map[0][7] = NODATA;
  state.demand[0][0] = 1.0;
  Compare_demand(run_.state, run_.log);
  EXPECT_EQ(state.max_dev, 0x1p-23f);
  EXPECT_EQ(state.total_dev, 0x1p-23f);
}

TEST_F(DemandComparisonTest, LargeStudyAreaMeasuresWholeCellsTimesTheCellArea) {
  // 71423 water cells of 28.5 m (0.081225 ha) cover 5801.3 ha; added up in
  // single precision cell by cell they give 5799.1 ha.
  constexpr int CELLS = 71423;
  const float cell = 0.081225f;
  const double exact = CELLS * static_cast<double>(cell);
  float sum = 0;
  for (int i = 0; i < CELLS; ++i) sum += cell;
  // Guards the test itself: the two ways of summing must lie far enough apart for the log's one
  // decimal to tell them.
  ASSERT_GT(exact - sum, 2.0);
  for (const bool large : {false, true}) {
    run_.state = ModelState{};
    Set_up(1, CELLS, cell, 1);
    state.large = large;
    state.output_switch = 0;
    run_.log.Open("log.fil", ".");
    Allocate_cells(0, 0, CELLS);
    state.demand[0][0] = exact;
    Compare_demand(run_.state, run_.log);
    run_.log.Close();
    const double area = large ? exact : sum;
    // With large set the area equals the demand and the deviation is 0; without it, the deviation
    // is what the float sum lost, over 2 ha.
    EXPECT_EQ(state.max_dev, static_cast<float>(exact - area)) << large;
    char logged[32];
    (void)std::snprintf(logged, sizeof logged, "  %8.1f  - ", area);
    EXPECT_NE(Read_file("log.fil").find(logged), std::string::npos) << Read_file("log.fil");
  }
}

TEST_F(DemandComparisonTest, StepUsesOneDrawPerTypeInOrder) {
  // Type 0: one cell too many (+1 cell); type 1: two cells short (-2 cells).
  Set_up(2, 1, 10, 1);
  // Set apart from the single cell of the row, to give the step a round divisor: 100 cells times
  // the demand scale, so 100 for type 0 and 50 for type 1.
  state.cells_in_region[0] = 100;
  state.demand_scale[0][1] = 0.5f;
  Allocate_cells(0, 0, 1);
  state.demand[0][1] = 20;
  state.random.seed(42);
  std::mt19937 draws(42);
  const int n0 = static_cast<int>(draws() % 101) + 1;
  const int n1 = static_cast<int>(draws() % 101) + 1;
  Compare_demand(run_.state, run_.log);
  // Too much area raises the variable and too little lowers it, by the deviation in cells over
  // draw times region cells times scale. With a draw of n0 = 1 type 0 moves by 1/100 = 0.01, with
  // n0 = 101 by about 0.0001.
  EXPECT_EQ(state.iter[0][0], static_cast<float>(0.5 + 1.0 / (n0 * 100.0)));
  EXPECT_EQ(state.iter[0][1], static_cast<float>(0.5 - 2.0 / (n1 * 50.0)));
  // Equal generators show that exactly two numbers were drawn; one more or less would shift each
  // later step of a run.
  EXPECT_EQ(state.random, draws);
}

TEST_F(DemandComparisonTest, BoundsOfTheIterationVariable) {
  struct Case {
    float start;
    double demand;  // against an allocated area of 1
    float expected;
  };
  // Above 2 the variable restarts at 0.5, below -0.5 at -0.4, and the limits themselves stay.
  // Closer to zero than 0.001 it is pushed to 0.01 or -0.01. The side follows the deviation, not
  // the variable's own sign: 0.0005 with the demand met goes to -0.01, and only the case with too
  // much area, 1 against 1 - 1e-6, goes to 0.01.
  const Case cases[] = {
      {2.3f, 1, 0.5f},      {2.0f, 1, 2.0f},       {-0.7f, 1, -0.4f},   {-0.5f, 1, -0.5f},
      {0.0005f, 1, -0.01f}, {-0.0005f, 1, -0.01f}, {0.001f, 1, 0.001f}, {-0.001f, 1, -0.001f},
      {0, 1 - 1e-6, 0.01f}, {0, 1 + 1e-6, -0.01f},
  };
  for (const auto& c : cases) {
    run_.state = ModelState{};
    Set_up(1, 1, 1, 1);
    state.cells_in_region[0] = 1000000;  // steps of at most 1e-12
    Allocate_cells(0, 0, 1);
    state.iter[0][0] = c.start;
    state.demand[0][0] = c.demand;
    Compare_demand(run_.state, run_.log);
    EXPECT_EQ(state.iter[0][0], c.expected) << c.start << " " << c.demand;
  }
}

TEST_F(DemandComparisonTest, SetWithoutCellsKeepsItsVariablesButDrawsAndMeasures) {
  Set_up(2, 1, 10, 1);
  state.cells_in_region[0] = 0;
  state.iter[0][0] = 0.0005f;  // would be pushed off zero
  Allocate_cells(1, 0, 1);     // type 1: 10 against 0
  // A copy taken before the call and advanced by one draw per type: the draws are used up even
  // though no step is made.
  std::mt19937 draws = state.random;
  draws.discard(2);
  Compare_demand(run_.state, run_.log);
  EXPECT_EQ(state.iter[0][0], 0.0005f);
  EXPECT_EQ(state.iter[0][1], 0.5f);
  EXPECT_EQ(state.random, draws);
  EXPECT_EQ(state.max_dev, 10);
  EXPECT_EQ(state.total_dev, 10);
}

TEST_F(DemandComparisonTest, DeviationAndIterationBarInBothModes) {
  struct Case {
    int mode;
    int cells;  // of area 10
    double demand;
    // Expected for both the maximum and the total, which are the same with a single type.
    float dev;
    int iterbar;
  };
  // Mode 0 measures in percent of the demand, 210 against 200 being 5; mode 1 in area, the same
  // cells being 10. The bar is cut to a whole number, not rounded: 10.99 gives 10. Without demand
  // there is nothing to divide by, so the percentage is set to 0 or, with area allocated, to 100.
  const Case cases[] = {
      {0, 21, 200, 5, 52},   // ln(500) * 10 - 10 = 52.1
      {1, 21, 200, 10, 10},  // t = 9, ln(9) * 5 = 10.99
      {1, 1, 9, 1, 0},       // t = 0 becomes 1, ln(1) = 0
      {0, 0, 0, 0, 0},       // nothing demanded and nothing allocated
      {0, 1, 0, 100, 82},    // nothing demanded, something allocated
  };
  for (const auto& c : cases) {
    run_.state = ModelState{};
    Set_up(1, 21, 10, c.mode);
    state.max_avg_diff = 0.5f;
    // No case expects -1, so a bar that the call failed to set cannot pass.
    state.iterbar_value = -1;
    Allocate_cells(0, 0, c.cells);
    state.demand[0][0] = c.demand;
    Compare_demand(run_.state, run_.log);
    EXPECT_FLOAT_EQ(state.max_dev, c.dev) << c.mode << " " << c.demand;
    EXPECT_FLOAT_EQ(state.total_dev, c.dev) << c.mode << " " << c.demand;
    EXPECT_EQ(state.iterbar_value, c.iterbar) << c.mode << " " << c.demand;
  }
}

struct LineRun {
  std::string log;
  std::vector<float> iters;
  float max_dev, total_dev;
};

class IterationLineTest : public DemandComparisonTest {
 protected:
  // Three types, absolute mode: type 1 is 0.105 short, the others are met.
  LineRun Run_line_case(int output_switch) {
    // Starting afresh gives the logged and the quiet runs the same state, so that their variables
    // can be compared exactly.
    run_.state = ModelState{};
    state.n_cover = 3;
    state.n_regions = 1;
    state.nrows = 1;
    state.ncols = 3;
    state.cellsize = 1;
    state.iteration_mode = 1;
    state.output_switch = output_switch;
    // Keeps the step of type 1 to about 1e-7 at most (0.105 / 1000000), so its variable still
    // prints as 0.500.
    state.cells_in_region[0] = 1000000;
    state.iteration = 7;
    Make_mat(run_.state, run_.log);
    for (int k = 0; k < 3; ++k) {
      state.cover_codes[k] = k;
      state.demand_scale[0][k] = 1;
      state.iter[0][k] = 0.5f;
    }
    state.alloc_map[0][0][0] = state.alloc_map[0][0][1] = 1;
    state.alloc_map[2][0][2] = 1;
    state.demand[0][0] = 2;
    state.demand[0][1] = 0.105;
    state.demand[0][2] = 1;
    run_.log.Open("log.fil", ".");
    Compare_demand(run_.state, run_.log);
    run_.log.Close();
    return {Read_file("log.fil"),
            {state.iter[0][0], state.iter[0][1], state.iter[0][2]},
            state.max_dev,
            state.total_dev};
  }
};

TEST_F(IterationLineTest, IterationLogLineAndQuietMode) {
  // The average is 0.105f / 3 in double (0.034999...), which prints 0.03; a
  // float quotient would print 0.04.
  const LineRun full = Run_line_case(0);
  EXPECT_EQ(full.log,
            "\n7 "
            "       2.0  - "
            "       0.0  - "
            "       1.0  - "
            " 0.500    - "
            " 0.500    - "
            " 0.500    - "
            " 0.10 0.03 ");
  // Quiet mode may drop only the text: variables and deviations must match the logged run exactly,
  // for either sign of the switch.
  for (int quiet_switch : {2, -2}) {
    const LineRun quiet = Run_line_case(quiet_switch);
    EXPECT_EQ(quiet.log, "") << quiet_switch;
    EXPECT_EQ(quiet.iters, full.iters) << quiet_switch;
    EXPECT_EQ(quiet.max_dev, full.max_dev) << quiet_switch;
    EXPECT_EQ(quiet.total_dev, full.total_dev) << quiet_switch;
  }
}

}  // namespace
}  // namespace tervano::testing
