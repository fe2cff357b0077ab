#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

// One row of cells, one location factor (slot 0), types 0 and 1.
class SuitabilityTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    state.n_cover = 2;
    state.n_regions = 1;
    state.n_total_factors = 1;
    state.nrows = 1;
    state.ncols = 4;
    state.cover_codes[0] = 0;
    state.cover_codes[1] = 1;
    // Grids with the slots of both features, which the tests switch on.
    state.neigh_switch = state.locspec_switch = 1;
    Make_mat(run_.state, run_.log);
    state.neigh_switch = state.locspec_switch = 0;
  }
  float Prob(int c, int col) { return state.prob_map[c][0][col]; }
};

TEST_F(SuitabilityTest, ConstantGivesItsLogisticAndNegativeRegionsGetNoData) {
  state.loc_const[0][0] = 0;
  state.loc_const[0][1] = std::log(3.0);  // e^z / (e^z + 1) = 3/4
  const int regions[] = {0, NODATA, PROTECTED_BASE, -5};
  for (int col = 0; col < 4; ++col) {
    state.region_map[0][col] = regions[col];
    state.grids[0][0][col] = 123;  // no term reads it
  }
  Calc_prob(run_.state);
  EXPECT_EQ(Prob(0, 0), 0.5f);
  EXPECT_EQ(Prob(1, 0), 0.75f);
  for (int col = 1; col < 4; ++col) {
    EXPECT_EQ(Prob(0, col), -9999.0f) << col;
    EXPECT_EQ(Prob(1, col), -9999.0f) << col;
  }
}

TEST_F(SuitabilityTest, PredictorIsRoundedToFloatAfterEveryTerm) {
  // 1e8 + 1 is 1e8 in single precision: each +1 term is lost, and the last
  // term brings the predictor back to exactly 0 (in double it would be 2).
  state.loc_const[0][0] = 1e8;
  state.loc_nterms[0][0] = 3;
  const float coefs[] = {1, 1, -1e8f};
  state.loc_coef[0][0].resize(3);
  state.loc_factor[0][0].resize(3);
  for (int l = 0; l < 3; ++l) {
    state.loc_coef[0][0][l] = coefs[l];
    state.loc_factor[0][0][l] = 0;
  }
  state.grids[0][0][0] = 1;
  Calc_prob(run_.state);
  EXPECT_EQ(Prob(0, 0), 0.5f);
}

TEST_F(SuitabilityTest, ExtremePredictorsGiveZeroAndOne) {
  struct Case {
    double constant;
    float expected;
  };
  const Case cases[] = {{1000, 1.0f}, {700, 1.0f}, {-1000, 0.0f}};
  for (const auto& c : cases) {
    state.loc_const[0][0] = c.constant;
    Calc_prob(run_.state);
    EXPECT_EQ(Prob(0, 0), c.expected) << c.constant;
  }
}

TEST_F(SuitabilityTest, NeighbourhoodWeightMixesTheTwoProbabilities) {
  state.neigh_switch = 1;
  state.loc_const[0][0] = 0;      // 0.5
  state.nbh_const[0][0] = -1000;  // 0
  state.nbh_const[0][1] = 1000;   // 1 (type 1 keeps location constant 0)
  struct Case {
    float weight;
    float expected0, expected1;
  };
  const Case cases[] = {{0, 0.5f, 0.5f}, {1, 0, 1}, {0.25f, 0.375f, 0.625f}};
  for (const auto& c : cases) {
    state.neigh_weight[0] = state.neigh_weight[1] = c.weight;
    Calc_prob(run_.state);
    EXPECT_EQ(Prob(0, 0), c.expected0) << c.weight;
    EXPECT_EQ(Prob(1, 0), c.expected1) << c.weight;
  }
}

TEST_F(SuitabilityTest, LocationSpecificAdditionIsCappedOnlyFromAbove) {
  state.locspec_switch = 1;
  state.locspec_weight[0] = 1;
  struct Case {
    float g;
    float expected;
  };
  // Base probability 0.5 (constant 0); slot 1 holds type 0's grid.
  const Case cases[] = {{1.0f, 1.2f}, {1.2f - 0.5f, 1.2f}, {0.5f, 1.0f}, {-2.0f, -1.5f}};
  for (int col = 0; col < 4; ++col) state.grids[1][0][col] = cases[col].g;
  Calc_prob(run_.state);
  for (int col = 0; col < 4; ++col) EXPECT_EQ(Prob(0, col), cases[col].expected) << cases[col].g;
}

TEST_F(SuitabilityTest, LocationSpecificGridFollowsTheNeighbourhoodGrids) {
  // Type 1's grid: slot 1 + 1 = 2 without neighbourhood grids, slot
  // 1 + 2 + 1 = 4 after them, also for switch values above 2.
  state.locspec_switch = 1;
  state.locspec_weight[1] = 1;
  state.grids[2][0][0] = 0.25f;
  state.grids[4][0][0] = 0.5f;
  struct Case {
    int neigh_switch;
    float expected;
  };
  const Case cases[] = {{0, 0.75f}, {1, 1.0f}, {3, 1.0f}};
  for (const auto& c : cases) {
    state.neigh_switch = c.neigh_switch;
    Calc_prob(run_.state);
    EXPECT_EQ(Prob(1, 0), c.expected) << c.neigh_switch;
  }
}

}  // namespace
}  // namespace tervano::testing
