// The covariance of each equation's estimates as tervano-calibrate writes
// it beside its JSON report: one CSV line per entry of each matrix, in
// the order of the equation's terms in the regression file (the constant
// first), every number printed to read back as the same double.
#pragma once

#include <Eigen/Core>
#include <string>
#include <vector>

#include "calibrate.h"

namespace tervano::analysis {

struct EquationCovariance {
  Equation_kind kind = Equation_kind::location;
  int region = 0;
  int type = 0;
  std::vector<int> terms;  // the grid number of each row, -1 for the constant
  Eigen::MatrixXd covariance;
};

// The header line of the file.
inline constexpr const char* COVARIANCE_HEADER =
    "equation,region,type,row_factor,column_factor,covariance\n";

// The equations whose fit converged; a constant alone, or a fit without
// finite estimates, has no covariance to draw from and no lines.
std::string Calibration_covariance_csv(const Calibration& calibration);

// Reads such a file. Throws std::runtime_error naming the file and line of
// what is wrong.
std::vector<EquationCovariance> Read_covariance_csv(const std::string& file);

}  // namespace tervano::analysis
