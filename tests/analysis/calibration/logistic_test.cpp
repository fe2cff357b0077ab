// The logistic fit against a case with a closed form, against statsmodels,
// and the checks around it.
#include "logistic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "child_process.h"
#include "model_selection.h"
#include "test_dir.h"

namespace tervano::analysis {
namespace {

// One binary factor: with n00 absences and n01 presences where x = 0, n10
// and n11 where x = 1, the constant is ln(n01/n00), the slope the log odds
// ratio ln(n11 n00 / (n10 n01)) with standard error
// sqrt(1/n00 + 1/n01 + 1/n10 + 1/n11).
TEST(Logistic, BinaryFactorClosedForm) {
  const int n00 = 30, n01 = 10, n10 = 15, n11 = 25;
  Eigen::MatrixXf x(n00 + n01 + n10 + n11, 1);
  std::vector<std::uint8_t> y;
  Eigen::Index row = 0;
  for (const auto& [value, presence, count] :
       {std::tuple{0.f, 0, n00}, {0.f, 1, n01}, {1.f, 0, n10}, {1.f, 1, n11}})
    for (int i = 0; i < count; ++i, ++row) {
      x(row, 0) = value;
      y.push_back(static_cast<std::uint8_t>(presence));
    }
  const LogisticFit fit = Fit_logistic(x, {0}, y);
  ASSERT_TRUE(fit.converged);
  EXPECT_NEAR(fit.coefficients[0].estimate, std::log(1.0 / 3), 1e-9);
  EXPECT_NEAR(fit.coefficients[1].estimate, std::log(5.0), 1e-9);
  EXPECT_NEAR(fit.coefficients[0].std_error, std::sqrt(1.0 / 30 + 1.0 / 10), 1e-9);
  EXPECT_NEAR(fit.coefficients[1].std_error, std::sqrt(0.24), 1e-9);
  EXPECT_NEAR(fit.coefficients[1].z, std::log(5.0) / std::sqrt(0.24), 1e-8);
  EXPECT_NEAR(fit.coefficients[1].p, std::erfc(std::log(5.0) / std::sqrt(0.24) / std::sqrt(2.0)),
              1e-10);
  const double ll =
      10 * std::log(0.25) + 30 * std::log(0.75) + 25 * std::log(0.625) + 15 * std::log(0.375);
  EXPECT_NEAR(fit.log_likelihood, ll, 1e-9);
  EXPECT_NEAR(fit.null_log_likelihood, 35 * std::log(35.0 / 80) + 45 * std::log(45.0 / 80), 1e-9);
  EXPECT_NEAR(fit.aic, -2 * ll + 4, 1e-8);
  EXPECT_NEAR(fit.mcfadden_r2, 1 - fit.log_likelihood / fit.null_log_likelihood, 1e-12);
  // AUC: presence at x = 1 beats absence at x = 0; ties count 1/2.
  EXPECT_NEAR(fit.auc, (25.0 * 30 + 0.5 * (25 * 15 + 10 * 30)) / (35 * 45), 1e-12);
  EXPECT_FALSE(fit.separated);
  // The two groups are independent: the constant's variance is that of
  // ln(n01/n00), and the slope's covariance with it is minus that.
  ASSERT_EQ(fit.covariance.rows(), 2);
  EXPECT_NEAR(fit.covariance(0, 0), 1.0 / n00 + 1.0 / n01, 1e-10);
  EXPECT_NEAR(fit.covariance(0, 1), -(1.0 / n00 + 1.0 / n01), 1e-10);
  EXPECT_EQ(fit.covariance(1, 0), fit.covariance(0, 1));
  EXPECT_NEAR(fit.covariance(1, 1), 0.24, 1e-10);
}

// A data set with three factors of different scales and a known model.
struct Data {
  Eigen::MatrixXf x;
  std::vector<std::uint8_t> y;
};
Data Simulated(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> normal;
  std::uniform_real_distribution<double> uniform;
  Data d{Eigen::MatrixXf(n, 3), {}};
  for (int i = 0; i < n; ++i) {
    d.x(i, 0) = 100 + 40 * normal(random);  // elevation-like
    d.x(i, 1) = 0.5f * normal(random);      // small scale
    d.x(i, 2) = static_cast<float>(i % 7);  // a coded factor
    const double eta = -4 + 0.03 * d.x(i, 0) - 1.5 * d.x(i, 1) + 0.1 * d.x(i, 2);
    d.y.push_back(uniform(random) < 1 / (1 + std::exp(-eta)));
  }
  return d;
}

class LogisticAgainstStatsmodels : public testing::TempDirTest {};

TEST_F(LogisticAgainstStatsmodels, SameCoefficientsAndErrors) {
  if (testing::Run_program({"/usr/bin/python3", {"-c", "import statsmodels"}}).status != 0)
    GTEST_SKIP() << "python3-statsmodels is not installed (scripts/setup installs it)";
  const Data d = Simulated(2000, 5);
  {
    std::ofstream csv("data.csv");
    csv.precision(9);
    for (Eigen::Index i = 0; i < d.x.rows(); ++i)
      csv << d.x(i, 0) << ',' << d.x(i, 1) << ',' << d.x(i, 2) << ',' << int(d.y[i]) << '\n';
  }
  const testing::ProgramEnd statsmodels =
      testing::Run_program({"/usr/bin/python3", {TERVANO_STATSMODELS_SCRIPT, "data.csv"}}, 600);
  ASSERT_EQ(statsmodels.status, 0) << statsmodels.err;
  std::istringstream in(statsmodels.out);
  const LogisticFit fit = Fit_logistic(d.x, {0, 1, 2}, d.y);
  for (int j = 0; j < 4; ++j) {
    double estimate = 0, error = 0;
    in >> estimate >> error;
    EXPECT_NEAR(fit.coefficients[j].estimate, estimate, 1e-6 * (1 + std::fabs(estimate))) << j;
    EXPECT_NEAR(fit.coefficients[j].std_error, error, 1e-6 * error) << j;
  }
  double ll = 0, aic = 0, r2 = 0;
  in >> ll >> aic >> r2;
  ASSERT_TRUE(in);
  EXPECT_NEAR(fit.log_likelihood, ll, 1e-6);
  EXPECT_NEAR(fit.aic, aic, 1e-6);
  EXPECT_NEAR(fit.mcfadden_r2, r2, 1e-9);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double covariance = 0;
      in >> covariance;
      EXPECT_NEAR(fit.covariance(i, j), covariance,
                  1e-5 * std::sqrt(fit.covariance(i, i) * fit.covariance(j, j)))
          << i << "," << j;
    }
  ASSERT_TRUE(in);
}

TEST(Logistic, SeparationIsFlaggedAndNamed) {
  Eigen::MatrixXf x(40, 2);
  std::vector<std::uint8_t> y;
  for (int i = 0; i < 40; ++i) {
    x(i, 0) = static_cast<float>(i % 5);
    x(i, 1) = static_cast<float>(i);  // presence exactly where x1 >= 20
    y.push_back(i >= 20);
  }
  const Separation separation = Separating_column(x, {0, 1}, y);
  EXPECT_EQ(separation.column, 1);
  EXPECT_FALSE(separation.quasi_complete);
  const LogisticFit fit = Fit_logistic(x, {0, 1}, y);
  EXPECT_TRUE(fit.separated);
  EXPECT_EQ(fit.separating_column, 1);
}

// Presence at the low or the high end of a column's range, strictly apart
// from the absence cells or sharing the boundary value with them.
TEST(ModelSelection, SeparationCompleteOrQuasiComplete) {
  struct Case {
    const char* name;
    std::vector<float> values;  // of the column, presence cells first (three of them)
    int column;
    bool quasi_complete;
  };
  const Case cases[] = {
      {"low end, apart", {1, 2, 3, 4, 5, 6}, 0, false},
      {"high end, apart", {7, 8, 9, 1, 2, 3}, 0, false},
      {"low end, shared boundary", {1, 2, 3, 3, 5, 6}, 0, true},
      {"high end, shared boundary", {5, 6, 7, 1, 2, 5}, 0, true},
      {"overlapping", {1, 4, 3, 2, 5, 6}, -1, false},
  };
  for (const Case& c : cases) {
    Eigen::MatrixXf x(6, 1);
    for (int i = 0; i < 6; ++i) x(i, 0) = c.values[i];
    const Separation s = Separating_column(x, {0}, {1, 1, 1, 0, 0, 0});
    EXPECT_EQ(s.column, c.column) << c.name;
    EXPECT_EQ(s.quasi_complete, c.quasi_complete) << c.name;
  }
}

TEST(ModelSelection, ConstantAndCollinearColumnsAreLeftOut) {
  const Data d = Simulated(300, 9);
  Eigen::MatrixXf x(d.x.rows(), 5);
  x.leftCols(3) = d.x;
  x.col(3).setConstant(4.0f);
  x.col(4) = 2 * d.x.col(0) - d.x.col(2);  // a combination of columns 0 and 2
  std::vector<ColumnProblem> problems;
  const auto kept = Estimable_columns(x, {0, 1, 3, 2, 4}, problems);
  EXPECT_EQ(kept, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].kind, ColumnProblem::constant);
  EXPECT_EQ(problems[0].column, 3);
  EXPECT_EQ(problems[0].value, 4.0);
  EXPECT_EQ(problems[1].kind, ColumnProblem::collinear);
  EXPECT_EQ(problems[1].column, 4);
}

TEST(ModelSelection, BackwardSelectionDropsTheNoiseFactor) {
  Data d = Simulated(3000, 21);
  Eigen::MatrixXf x(d.x.rows(), 4);
  x.leftCols(3) = d.x;
  std::mt19937 random(2);
  std::normal_distribution<float> normal;
  for (Eigen::Index i = 0; i < x.rows(); ++i) x(i, 3) = normal(random);  // unrelated
  for (const Selection selection : {Selection::aic, Selection::p_value}) {
    std::vector<int> removed;
    const LogisticFit fit = Fit_selected(x, {0, 1, 2, 3}, d.y, selection, 0.05, removed);
    EXPECT_EQ(removed, std::vector<int>{3});
    ASSERT_EQ(fit.coefficients.size(), 4u);
    EXPECT_EQ(fit.coefficients[3].column, 2);
    // Dropping a term only when it lowers the AIC: the result's AIC is
    // below the full model's.
    std::vector<int> none;
    EXPECT_LT(fit.aic, Fit_selected(x, {0, 1, 2, 3}, d.y, Selection::none, 0, none).aic);
  }
}

}  // namespace
}  // namespace tervano::analysis
