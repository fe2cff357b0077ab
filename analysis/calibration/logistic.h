// Logistic regression of a presence (0 or 1) on factors by iteratively
// reweighted least squares, on factors standardised internally and
// reported in their own units.
#pragma once

#include <Eigen/Core>
#include <cstdint>
#include <string>
#include <vector>

namespace tervano::analysis {

struct Coefficient {
  int column = -1;  // column of the factor in the data; -1 for the constant
  double estimate = 0;
  double std_error = 0;
  double z = 0;
  double p = 0;  // two-sided, from the normal distribution
};

struct LogisticFit {
  std::vector<Coefficient> coefficients;  // the constant first, then the factors in order
  // The estimates' covariance (the inverse of the Fisher information at
  // the estimates), in the factors' units, rows and columns in the order of
  // the coefficients.
  Eigen::MatrixXd covariance;
  double log_likelihood = 0;
  double null_log_likelihood = 0;  // of the constant alone
  double aic = 0;
  double mcfadden_r2 = 0;  // 1 - log_likelihood / null_log_likelihood
  double auc = 0;          // of the fitted probabilities on the data
  int iterations = 0;
  bool converged = false;
  bool separated = false;      // no finite estimate: not converged, or the likelihood
                               // keeps rising along a factor
  int separating_column = -1;  // that factor (the widest standard error)
  std::int64_t cells = 0;
  std::int64_t presence = 0;
};

// Fits presence[i] on the given columns of x (one row per cell). The data
// must hold both presence and absence, and the columns must vary and be
// free of collinearity (see the checks of regression_checks.h).
LogisticFit Fit_logistic(const Eigen::MatrixXf& x, const std::vector<int>& columns,
                         const std::vector<std::uint8_t>& presence);

// The linear predictor of a fit at row i of x (in the factors' units).
double Predictor(const LogisticFit& fit, const Eigen::MatrixXf& x, Eigen::Index row);

}  // namespace tervano::analysis
