// Demand scenarios: interpolation, the annual Markov matrix, the fit to
// the regions' areas and the file the model reads.
#include "demand.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include "markov.h"

namespace tervano::analysis {
namespace {

TEST(Demand, PiecewiseLinearInterpolatesAndExtrapolates) {
  // The slopes are 10 a year up to year 10 and -10 a year after it. Year 12 gives 200 - 2 * 10 =
  // 180. Outside the points the nearest segment is carried on: year 20 gives 150 - 50 = 100 and
  // year -5 gives 100 - 50 = 50.
  const std::vector<std::pair<double, double>> points = {{0, 100}, {10, 200}, {15, 150}};
  const std::pair<double, double> cases[] = {{0, 100},  {5, 150}, {10, 200}, {12, 180},
                                             {20, 100}, {-5, 50}, {15, 150}};
  for (const auto& [year, value] : cases)
    EXPECT_DOUBLE_EQ(Piecewise_linear(points, year), value) << year;
  // A single point has no slope, so its value holds for every year.
  EXPECT_DOUBLE_EQ(Piecewise_linear({{3, 7}}, 9), 7);
}

TEST(Markov, RootOfATwoYearMatrix) {
  Eigen::MatrixXd p(2, 2);
  p << 0.9, 0.1, 0.2, 0.8;
  // The eigenvalues of p are 1 and 0.7, those of p * p are 1 and 0.49. All are positive, so a real
  // root exists and must give p back.
  const AnnualMatrix annual = Annual_matrix(p * p, 2);
  EXPECT_TRUE(annual.root);
  EXPECT_TRUE(annual.matrix.isApprox(p, 1e-12));
}

TEST(Markov, NoRealRootFallsBackToLinear) {
  Eigen::MatrixXd swap(2, 2);
  swap << 0, 1, 1, 0;  // eigenvalues 1 and -1
  const AnnualMatrix annual = Annual_matrix(swap, 2);
  EXPECT_FALSE(annual.root);
  EXPECT_EQ(annual.why_linear, "an eigenvalue of -1 (not positive)");
  // The linear fallback takes half of the two-year change: I + (swap - I) / 2 is 0.5 in all four
  // cells.
  EXPECT_TRUE(annual.matrix.isApprox(Eigen::MatrixXd::Constant(2, 2, 0.5)));
}

TEST(Markov, TransitionMatrixKeepsEmptyRows) {
  Eigen::MatrixXd counts(2, 2);
  // Row 0 has no counts to divide by and becomes an identity row, so that type stays as it is.
  counts << 0, 0, 3, 1;
  Eigen::MatrixXd expected(2, 2);
  expected << 1, 0, 0.75, 0.25;
  EXPECT_TRUE(Transition_matrix(counts).isApprox(expected));
}

TEST(Demand, MarkovProjectionAndTotals) {
  DemandScenario s(2, 1, 2);
  Eigen::MatrixXd p(2, 2);
  p << 0.9, 0.1, 0.2, 0.8;
  Project_markov(s, 0, Eigen::Vector2d(100, 50), p);
  EXPECT_DOUBLE_EQ(s.at(0, 1, 0), 100);  // 90 + 10
  EXPECT_DOUBLE_EQ(s.at(0, 1, 1), 50);
  // Year 2 is spoilt on purpose. The fit sets -10 to 0 and then scales 120 up to the total of 150,
  // a factor of 1.25 and so a rescaling of 0.25. Years 0 and 1 already add up to 150.
  s.at(0, 2, 0) = -10;
  s.at(0, 2, 1) = 120;
  const TotalsFit fit = Fit_region_totals(s, {150});
  EXPECT_EQ(fit.negative_areas, 1);
  EXPECT_DOUBLE_EQ(s.at(0, 2, 0), 0);
  EXPECT_DOUBLE_EQ(s.at(0, 2, 1), 150);
  EXPECT_DOUBLE_EQ(fit.largest_rescaling, 0.25);
  EXPECT_EQ(fit.year_of_largest, 2);
  EXPECT_EQ(Format_demand(s), "2\n100 50\n100 50\n0 150\n");
}

}  // namespace
}  // namespace tervano::analysis
