// A Markov chain of land-cover change: the transition matrix of an
// interval of several years, made annual.
#pragma once

#include <Eigen/Core>
#include <string>

namespace tervano::analysis {

struct AnnualMatrix {
  Eigen::MatrixXd matrix;  // rows: from, columns: to; every row sums to 1
  bool root = false;       // the matrix root; false: the linear annualisation
  std::string why_linear;  // why the root could not be used
};

// The annual matrix P of an interval's matrix M over `years` years: the
// real root M^(1/years) = V D^(1/years) V^-1 of the eigen-decomposition
// when every eigenvalue is real and positive and the root is a transition
// matrix (no entry below -1e-9; entries down to that are set to 0 and the
// row rescaled); otherwise the linear annualisation P = I + (M - I) / years,
// which keeps the annual rate of every transition and is always a
// transition matrix.
AnnualMatrix Annual_matrix(const Eigen::MatrixXd& interval, int years);

// Row-normalised counts; a row without cells stays as in the identity.
Eigen::MatrixXd Transition_matrix(const Eigen::MatrixXd& counts);

}  // namespace tervano::analysis
