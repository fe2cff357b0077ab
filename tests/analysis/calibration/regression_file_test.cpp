// The regression files the calibration writes for the model.
#include "regression_file.h"

#include <gtest/gtest.h>

namespace tervano::analysis {
namespace {

TEST(RegressionFile, BlocksAsTheModelReadsThem) {
  const std::vector<std::vector<Equation>> sets = {
      {{0, -3.5, {{0.5, 0}, {1.25, 4}}}, {1, 1.0 / 3, {}}}};
  EXPECT_EQ(Format_regression(sets), "0 -3.5 2\n  0.5 0\n  1.25 4\n1 0.33333333333333331 0\n");
}

}  // namespace
}  // namespace tervano::analysis
