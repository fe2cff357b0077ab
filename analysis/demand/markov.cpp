/*
 * Turns counted transitions into yearly probabilities: counts become shares per row, and the
 * matrix of a longer interval is replaced by its root for one year. Whatever rules out the root is
 * tested step by step, and the first failure returns the linear form together with its reason.
 */
#include "markov.h"

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <cmath>
#include <sstream>

namespace tervano::analysis {

namespace {

constexpr double IMAGINARY_TOLERANCE = 1e-12;
constexpr double NEGATIVE_TOLERANCE = 1e-9;

AnnualMatrix Linear(const Eigen::MatrixXd& interval, int years, std::string why) {
  const Eigen::Index n = interval.rows();
  const Eigen::MatrixXd identity = Eigen::MatrixXd::Identity(n, n);
  // A share of 0.8 that stays over 10 years becomes 1 + (0.8 - 1) / 10 = 0.98, and a share of 0.2
  // that changes becomes 0.02, so the row still sums to 1.
  return {identity + (interval - identity) / years, false, std::move(why)};
}

}  // namespace

AnnualMatrix Annual_matrix(const Eigen::MatrixXd& interval, int years) {
  if (years == 1) return {interval, true, ""};
  Eigen::EigenSolver<Eigen::MatrixXd> solver(interval);
  if (solver.info() != Eigen::Success) return Linear(interval, years, "no eigen-decomposition");
  const Eigen::VectorXcd values = solver.eigenvalues();
  for (Eigen::Index i = 0; i < values.size(); ++i) {
    std::ostringstream value;
    value << values[i].real();
    if (std::fabs(values[i].imag()) > IMAGINARY_TOLERANCE)
      return Linear(interval, years, "a complex eigenvalue");
    if (values[i].real() <= 0)
      return Linear(interval, years, "an eigenvalue of " + value.str() + " (not positive)");
  }
  const Eigen::MatrixXd v = solver.eigenvectors().real();
  Eigen::VectorXd root(values.size());
  // The tests above let only positive values through, so the power is real: 0.25 over 2 years
  // gives 0.5.
  for (Eigen::Index i = 0; i < values.size(); ++i)
    root[i] = std::pow(values[i].real(), 1.0 / years);
  const Eigen::FullPivLU<Eigen::MatrixXd> lu(v);
  if (!lu.isInvertible()) return Linear(interval, years, "eigenvectors that are not independent");
  Eigen::MatrixXd p = v * root.asDiagonal() * lu.inverse();
  for (Eigen::Index r = 0; r < p.rows(); ++r) {
    for (Eigen::Index c = 0; c < p.cols(); ++c) {
      if (p(r, c) < -NEGATIVE_TOLERANCE)
        return Linear(interval, years, "a root with negative transition probabilities");
      // Clearing a small negative entry raises the sum of the row a little, which the division
      // after the row makes up for.
      if (p(r, c) < 0) p(r, c) = 0;
    }
    p.row(r) /= p.row(r).sum();
  }
  return {p, true, ""};
}

Eigen::MatrixXd Transition_matrix(const Eigen::MatrixXd& counts) {
  Eigen::MatrixXd p = Eigen::MatrixXd::Identity(counts.rows(), counts.cols());
  for (Eigen::Index r = 0; r < counts.rows(); ++r) {
    const double sum = counts.row(r).sum();
    // Counts of 6 and 2 become 0.75 and 0.25. The test keeps an empty row from becoming 0 / 0.
    if (sum > 0) p.row(r) = counts.row(r) / sum;
  }
  return p;
}

}  // namespace tervano::analysis
