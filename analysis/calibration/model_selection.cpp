/*
 * Screens candidate columns for a logistic regression and then drops columns from the fit one at a
 * time. Estimable_columns settles both of its checks from one matrix of cross products,
 * Separating_column compares value ranges cell by cell, and Fit_selected refits through
 * Fit_logistic for each set of columns it tries. Fit_logistic divides by each column's standard
 * deviation, so constant columns have to be left out before Fit_selected is called.
 */
#include "model_selection.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace tervano::analysis {

namespace {

constexpr double COLLINEAR_RESIDUAL = 1e-9;  // 1 - R^2 below this is collinear
constexpr Eigen::Index CHUNK = 4096;

// The cross products of the centred columns, summed a chunk of rows at a
// time (memory grows with the columns squared, not with the cells).
Eigen::MatrixXd Centred_cross_products(const Eigen::MatrixXf& x, const std::vector<int>& columns) {
  const Eigen::Index k = static_cast<Eigen::Index>(columns.size());
  Eigen::VectorXd mean(k);
  for (Eigen::Index j = 0; j < k; ++j)
    mean[j] = x.col(columns[j]).cast<double>().sum() / static_cast<double>(x.rows());
  Eigen::MatrixXd gram = Eigen::MatrixXd::Zero(k, k);
  for (Eigen::Index first = 0; first < x.rows(); first += CHUNK) {
    const Eigen::Index count = std::min(CHUNK, x.rows() - first);
    Eigen::MatrixXd chunk(count, k);
    for (Eigen::Index j = 0; j < k; ++j)
      chunk.col(j) = x.col(columns[j]).segment(first, count).cast<double>().array() - mean[j];
    gram.noalias() += chunk.transpose() * chunk;
  }
  return gram;
}

}  // namespace

// Greedy in the order of `columns`, so an earlier column wins over a later one: given a, b and a +
// b the sum is dropped, given a + b, a and b it is b.
std::vector<int> Estimable_columns(const Eigen::MatrixXf& x, const std::vector<int>& columns,
                                   std::vector<ColumnProblem>& problems) {
  const Eigen::MatrixXd gram = Centred_cross_products(x, columns);
  std::vector<int> kept;
  // Positions within `columns`, which index gram; `kept` holds the column numbers of x instead.
  std::vector<Eigen::Index> kept_at;
  for (Eigen::Index j = 0; j < static_cast<Eigen::Index>(columns.size()); ++j) {
    const int column = columns[j];
    // Negated so that a NaN sum of squares also lands here. With no rows gram stays zero and the
    // reported value is 0.
    if (!(gram(j, j) > 0)) {
      problems.push_back(
          {ColumnProblem::constant, column, x.rows() > 0 ? x(0, column) : 0.0, 0, {}});
      continue;
    }
    if (!kept.empty()) {
      // R^2 of the column on the kept ones: c' G^-1 c / g_jj.
      const Eigen::Index m = static_cast<Eigen::Index>(kept_at.size());
      Eigen::MatrixXd g(m, m);
      Eigen::VectorXd c(m);
      for (Eigen::Index a = 0; a < m; ++a) {
        c[a] = gram(kept_at[a], j);
        for (Eigen::Index b = 0; b < m; ++b) g(a, b) = gram(kept_at[a], kept_at[b]);
      }
      // With one kept column, g = 4, c = 6 and gram(j, j) = 9 give 36 / 4 / 9 = 1, an exact
      // multiple. The entries come from gram, so no further pass over the rows is needed.
      const double r_squared = c.dot(g.ldlt().solve(c)) / gram(j, j);
      if (1 - r_squared < COLLINEAR_RESIDUAL) {
        problems.push_back({ColumnProblem::collinear, column, 0, r_squared, kept});
        continue;
      }
    }
    kept.push_back(column);
    kept_at.push_back(j);
  }
  return kept;
}

// Needs cells of both kinds: without presence, high[1] stays at -infinity and the first column
// counts as separating. A constant column would be reported as quasi-complete.
Separation Separating_column(const Eigen::MatrixXf& x, const std::vector<int>& columns,
                             const std::vector<std::uint8_t>& presence) {
  for (const int column : columns) {
    float low[2] = {INFINITY, INFINITY}, high[2] = {-INFINITY, -INFINITY};
    for (Eigen::Index i = 0; i < x.rows(); ++i) {
      const int k = presence[i] != 0;
      low[k] = std::min(low[k], x(i, column));
      high[k] = std::max(high[k], x(i, column));
    }
    // Presence in 1 to 3 and absence in 4 to 6 separate completely; absence from 3 shares the
    // boundary and falls to the next test.
    if (high[1] < low[0] || high[0] < low[1]) return {column, false};
    if (high[1] == low[0] || high[0] == low[1]) return {column, true};
  }
  return {};
}

namespace {

// Sets `at` to a position in the fitted columns, one less than the coefficient's because the
// constant comes first. A NaN p is passed over, and -1 comes back when nothing compares.
double Largest_p(const LogisticFit& fit, std::size_t& at) {
  double largest = -1;
  for (std::size_t j = 1; j < fit.coefficients.size(); ++j)
    if (fit.coefficients[j].p > largest) {
      largest = fit.coefficients[j].p;
      at = j - 1;
    }
  return largest;
}

}  // namespace

LogisticFit Fit_selected(const Eigen::MatrixXf& x, std::vector<int> columns,
                         const std::vector<std::uint8_t>& presence, Selection selection,
                         double p_threshold, std::vector<int>& removed) {
  LogisticFit fit = Fit_logistic(x, columns, presence);
  // Each pass removes one column or stops, and `columns` must keep matching `fit`, since `drop`
  // indexes both.
  while (selection != Selection::none && !columns.empty()) {
    std::size_t drop = 0;
    LogisticFit best;
    if (selection == Selection::p_value) {
      if (!(Largest_p(fit, drop) > p_threshold)) break;
      std::vector<int> fewer = columns;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(drop));
      best = Fit_logistic(x, fewer, presence);
    } else {
      bool found = false;
      for (std::size_t j = 0; j < columns.size(); ++j) {
        std::vector<int> fewer = columns;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(j));
        LogisticFit candidate = Fit_logistic(x, fewer, presence);
        // The first improvement must beat the current fit, later ones the best so far: from 100,
        // candidates 99, 97 and 98 drop the second. A tie keeps the column.
        if (candidate.aic < (found ? best.aic : fit.aic)) {
          best = std::move(candidate);
          drop = j;
          found = true;
        }
      }
      if (!found) break;
    }
    removed.push_back(columns[drop]);
    columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(drop));
    fit = std::move(best);
  }
  return fit;
}

}  // namespace tervano::analysis
