// What has to happen before and around a logistic fit: factors that
// cannot be estimated (constant or collinear), a factor that separates
// presence from absence on its own, and backward selection of factors.
#pragma once

#include <Eigen/Core>
#include <cstdint>
#include <vector>

#include "logistic.h"

namespace tervano::analysis {

struct ColumnProblem {
  enum Kind { constant, collinear } kind;
  int column;
  double value = 0;       // the constant value
  double r_squared = 0;   // of the collinear column on the kept ones
  std::vector<int> with;  // the kept columns it is collinear with
};

// The columns that can be estimated together, in order: a constant column
// is left out, and so is a column that the columns kept before it explain
// (R^2 above 1 - 1e-9).
std::vector<int> Estimable_columns(const Eigen::MatrixXf& x, const std::vector<int>& columns,
                                   std::vector<ColumnProblem>& problems);

// A column whose values of the presence cells all lie at or below (or all
// at or above) those of the absence cells. Strictly below (or above), it
// separates them completely; sharing the boundary value, quasi-completely.
struct Separation {
  int column = -1;  // -1: no column separates
  bool quasi_complete = false;
};
Separation Separating_column(const Eigen::MatrixXf& x, const std::vector<int>& columns,
                             const std::vector<std::uint8_t>& presence);

enum class Selection { none, aic, p_value };

// Backward selection: by AIC, drop the column whose removal lowers the AIC
// most while any does; by p value, drop the column of the largest p above
// the threshold while any is. `removed` lists the dropped columns in order.
LogisticFit Fit_selected(const Eigen::MatrixXf& x, std::vector<int> columns,
                         const std::vector<std::uint8_t>& presence, Selection selection,
                         double p_threshold, std::vector<int>& removed);

}  // namespace tervano::analysis
