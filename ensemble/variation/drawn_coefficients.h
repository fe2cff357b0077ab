// The members' location regressions drawn from the calibration's
// estimates: each equation that has a covariance matrix gets
// constant and coefficients from the multivariate normal around the
// study folder's alloc1.reg with that covariance.
#pragma once

#include <string>
#include <vector>

#include "covariance_file.h"
#include "member_random.h"
#include "regression_file.h"
#include "state/main_parameters.h"

namespace tervano::ensemble {

// One block of alloc1.reg, with the values as the model takes them: the
// constant a double, the coefficients floats.
struct RegressionBlock {
  int region = 0;
  analysis::Equation equation;
};

// The blocks of a location regression file in file order (region set by
// region set, n_cover blocks each). Throws std::runtime_error naming the
// file and the block when it is short or malformed.
std::vector<RegressionBlock> Read_location_regression(const std::string& file,
                                                      const MainParameters& main);

// The lower triangular L of covariance = L L' (Cholesky), in plain loops
// so that the same matrix gives the same bits everywhere; throws
// std::runtime_error when the matrix is not positive definite.
Eigen::MatrixXd Cholesky_factor(const Eigen::MatrixXd& covariance);

class CoefficientDraw {
 public:
  // Matches each location covariance to its block: the same terms in the
  // same order, or std::runtime_error saying to calibrate again.
  CoefficientDraw(std::vector<RegressionBlock> blocks,
                  const std::vector<analysis::EquationCovariance>& covariances,
                  const std::string& covariance_file);

  struct Drawn {
    std::vector<RegressionBlock> blocks;  // every block, drawn or kept
    std::vector<bool> drawn;              // by block
  };
  // One member's draw: for each block with a matrix, in file order, k
  // standard normals z and the values mean + L z, each coefficient rounded
  // once to single precision as the model reads it.
  Drawn Draw(MemberRandom& random) const;

  // The file of the drawn blocks in alloc1.reg's layout, reading back to
  // the drawn values exactly.
  static std::string Format(const Drawn& drawn);
  // The draw for the manifest: the drawn equations' values.
  static std::string Json(const Drawn& drawn, const std::string& file);

 private:
  std::vector<RegressionBlock> blocks_;
  std::vector<Eigen::MatrixXd> factors_;  // by block; empty: kept as it is
};

}  // namespace tervano::ensemble
