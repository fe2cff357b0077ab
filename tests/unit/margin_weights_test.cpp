// The fast solver's algebra on worked examples: the grounded Laplacian
// solve, and the secant correction of the margin weights.
#include "engine/margin_weights.h"

#include <gtest/gtest.h>

#include <vector>

namespace tervano {
namespace {

// Three types, w01 = 1, w02 = 2, w12 = 3: L = [[3 -1 -2] [-1 4 -3] [-2 -3 5]].
// With x2 = 0: 3 x0 - x1 = 1 and -x0 + 4 x1 = -2, so x0 = 2/11, x1 = -5/11;
// the third row, -2 x0 - 3 x1 = 1, holds as the right side sums to 0.
TEST(MarginWeights, LaplacianSolveGroundsTheLastType) {
  const double w[9] = {0, 1, 2, 1, 0, 3, 2, 3, 0};
  const double rhs[3] = {1, -2, 1};
  double x[3] = {}, work[9] = {};
  ASSERT_TRUE(Solve_laplacian(3, w, rhs, x, work));
  EXPECT_NEAR(x[0], 2.0 / 11, 1e-15);
  EXPECT_NEAR(x[1], -5.0 / 11, 1e-15);
  EXPECT_EQ(x[2], 0);
  double back[3] = {};
  Apply_laplacian(3, w, x, back);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], rhs[k], 1e-14);
}

TEST(MarginWeights, UnconnectedTypeHasNoSolution) {
  const double w[9] = {0, 0, 0, 0, 0, 3, 0, 3, 0};  // type 0 shares no margin
  const double rhs[3] = {0, 1, -1};
  double x[3] = {}, work[9] = {};
  EXPECT_FALSE(Solve_laplacian(3, w, rhs, x, work));
}

// Two types, w01 = 10: a move of 0.1 of type 0's variable that took 3 cells
// from it says the margin holds 30 cells per unit.
TEST(MarginWeights, SecantCorrectionOfTwoTypesIsTheSlopeSeen) {
  double w[4] = {0, 10, 10, 0};
  const double dp[2] = {0.1, 0}, da[2] = {-3, 3};
  std::vector<double> work(2 * 4 + 2 * 2);
  ASSERT_TRUE(Add_secant_correction(2, w, dp, da, work.data()));
  EXPECT_NEAR(w[1], 30, 1e-12);
  EXPECT_NEAR(w[2], 30, 1e-12);
}

// After the correction the weights explain the last move exactly and stay
// symmetric; a move that does not change the differences teaches nothing.
TEST(MarginWeights, SecantCorrectionExplainsTheLastMove) {
  double w[16] = {0, 5, 1, 2, 5, 0, 4, 1, 1, 4, 0, 3, 2, 1, 3, 0};
  const double dp[4] = {0.03, -0.01, 0.02, -0.04}, da[4] = {-0.5, 0.2, -0.1, 0.4};
  std::vector<double> work(2 * 16 + 2 * 4);
  ASSERT_TRUE(Add_secant_correction(4, w, dp, da, work.data()));
  double answer[4] = {};
  Apply_laplacian(4, w, dp, answer);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(-answer[k], da[k], 1e-12) << k;
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(w[k * 4 + j], w[j * 4 + k]);

  const double before[16] = {w[0], w[1], w[2],  w[3],  w[4],  w[5],  w[6],  w[7],
                             w[8], w[9], w[10], w[11], w[12], w[13], w[14], w[15]};
  const double common[4] = {0.2, 0.2, 0.2, 0.2};
  EXPECT_FALSE(Add_secant_correction(4, w, common, da, work.data()));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(w[i], before[i]);
}

}  // namespace
}  // namespace tervano
