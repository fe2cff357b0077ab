#include "logistic.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "roc.h"

namespace tervano::analysis {

namespace {

constexpr int MAX_ITERATIONS = 50;
constexpr int MAX_HALVINGS = 30;
constexpr double DEVIANCE_TOLERANCE = 1e-10;  // relative change that ends the iterations
constexpr Eigen::Index CHUNK = 4096;          // rows converted to double at a time
// A standard error on the standardised scale beyond this means a direction
// in which the likelihood keeps rising without end (separation); in a fit
// that exists it is of the order of 1 / sqrt(cells).
constexpr double SEPARATION_STD_ERROR = 100;

// log(1 + e^eta) without overflow.
double Log1p_exp(double eta) {
  return eta > 0 ? eta + std::log1p(std::exp(-eta)) : std::log1p(std::exp(eta));
}

double Logistic(double eta) { return 1 / (1 + std::exp(-eta)); }

// Means and standard deviations of the columns, and the design matrix of a
// chunk: a column of ones, then the standardised factors.
struct Standardised {
  const Eigen::MatrixXf& x;
  std::vector<int> columns;
  Eigen::VectorXd mean, sd;

  Standardised(const Eigen::MatrixXf& data, const std::vector<int>& cols)
      : x(data), columns(cols), mean(cols.size()), sd(cols.size()) {
    const double n = static_cast<double>(x.rows());
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const auto column = x.col(columns[j]).cast<double>();
      mean[j] = column.sum() / n;
      sd[j] = std::sqrt((column.array() - mean[j]).square().sum() / n);
    }
  }

  Eigen::MatrixXd Design(Eigen::Index first, Eigen::Index count) const {
    Eigen::MatrixXd z(count, static_cast<Eigen::Index>(columns.size()) + 1);
    z.col(0).setOnes();
    for (std::size_t j = 0; j < columns.size(); ++j)
      z.col(j + 1) =
          (x.col(columns[j]).segment(first, count).cast<double>().array() - mean[j]) / sd[j];
    return z;
  }
};

struct Step {
  Eigen::MatrixXd information;  // Z'WZ
  Eigen::VectorXd score;        // Z'(y - mu)
  double log_likelihood = 0;
};

Step Evaluate(const Standardised& s, const std::vector<std::uint8_t>& y,
              const Eigen::VectorXd& beta) {
  const Eigen::Index k = beta.size();
  Step step{Eigen::MatrixXd::Zero(k, k), Eigen::VectorXd::Zero(k)};
  for (Eigen::Index first = 0; first < s.x.rows(); first += CHUNK) {
    const Eigen::Index count = std::min(CHUNK, s.x.rows() - first);
    const Eigen::MatrixXd z = s.Design(first, count);
    const Eigen::VectorXd eta = z * beta;
    Eigen::VectorXd weight(count), residual(count);
    for (Eigen::Index i = 0; i < count; ++i) {
      const double mu = Logistic(eta[i]);
      const double yi = y[first + i];
      weight[i] = mu * (1 - mu);
      residual[i] = yi - mu;
      step.log_likelihood += yi * eta[i] - Log1p_exp(eta[i]);
    }
    step.information.noalias() += z.transpose() * (z.array().colwise() * weight.array()).matrix();
    step.score.noalias() += z.transpose() * residual;
  }
  return step;
}

double Null_log_likelihood(double n, double presence) {
  double ll = 0;
  if (presence > 0) ll += presence * std::log(presence / n);
  if (presence < n) ll += (n - presence) * std::log((n - presence) / n);
  return ll;
}

double Normal_two_sided_p(double z) { return std::erfc(std::fabs(z) / std::sqrt(2.0)); }

// From the standardised scale to the factors' units: b_j = beta_j / sd_j,
// b_0 = beta_0 - sum_j beta_j mean_j / sd_j; the covariance maps with the
// same linear transformation T.
void Report_in_units(LogisticFit& fit, const Standardised& s, const Eigen::VectorXd& beta,
                     const Eigen::MatrixXd& covariance) {
  const Eigen::Index k = beta.size();
  Eigen::MatrixXd t = Eigen::MatrixXd::Identity(k, k);
  for (Eigen::Index j = 1; j < k; ++j) {
    t(j, j) = 1 / s.sd[j - 1];
    t(0, j) = -s.mean[j - 1] / s.sd[j - 1];
  }
  const Eigen::VectorXd b = t * beta;
  const Eigen::MatrixXd cov = t * covariance * t.transpose();
  fit.covariance = cov;
  fit.coefficients.clear();
  for (Eigen::Index j = 0; j < k; ++j) {
    Coefficient c;
    c.column = j == 0 ? -1 : s.columns[j - 1];
    c.estimate = b[j];
    c.std_error = std::sqrt(std::max(0.0, cov(j, j)));
    c.z = c.estimate / c.std_error;
    c.p = Normal_two_sided_p(c.z);
    fit.coefficients.push_back(c);
  }
}

double Fitted_auc(const LogisticFit& fit, const Eigen::MatrixXf& x,
                  const std::vector<std::uint8_t>& y) {
  std::vector<ScoredCell> cells(static_cast<std::size_t>(x.rows()));
  for (Eigen::Index i = 0; i < x.rows(); ++i)
    cells[i] = {static_cast<float>(Predictor(fit, x, i)), y[i] != 0};
  return Operating_curve(std::move(cells)).auc;
}

}  // namespace

LogisticFit Fit_logistic(const Eigen::MatrixXf& x, const std::vector<int>& columns,
                         const std::vector<std::uint8_t>& presence) {
  const Standardised s(x, columns);
  LogisticFit fit;
  fit.cells = x.rows();
  for (const std::uint8_t y : presence) fit.presence += y;
  const double n = static_cast<double>(fit.cells);
  fit.null_log_likelihood = Null_log_likelihood(n, static_cast<double>(fit.presence));

  Eigen::VectorXd beta = Eigen::VectorXd::Zero(static_cast<Eigen::Index>(columns.size()) + 1);
  beta[0] = std::log(fit.presence / (n - fit.presence));
  Step step = Evaluate(s, presence, beta);
  for (fit.iterations = 1; fit.iterations <= MAX_ITERATIONS; ++fit.iterations) {
    // Newton's step, halved while it lowers the likelihood (as glm does),
    // so that a poor start or a flat direction cannot throw the fit away.
    Eigen::VectorXd delta = step.information.ldlt().solve(step.score);
    Step next = Evaluate(s, presence, beta + delta);
    for (int halving = 0; halving < MAX_HALVINGS && !(next.log_likelihood >= step.log_likelihood);
         ++halving) {
      delta /= 2;
      next = Evaluate(s, presence, beta + delta);
    }
    beta += delta;
    const double previous = step.log_likelihood;
    step = std::move(next);
    if (std::fabs(step.log_likelihood - previous) <=
        DEVIANCE_TOLERANCE * (std::fabs(step.log_likelihood) + 0.1)) {
      fit.converged = true;
      break;
    }
  }
  fit.iterations = std::min(fit.iterations, MAX_ITERATIONS);
  fit.log_likelihood = step.log_likelihood;
  fit.aic = -2 * fit.log_likelihood + 2 * static_cast<double>(beta.size());
  fit.mcfadden_r2 =
      fit.null_log_likelihood < 0 ? 1 - fit.log_likelihood / fit.null_log_likelihood : 0;
  const Eigen::MatrixXd covariance =
      step.information.ldlt().solve(Eigen::MatrixXd::Identity(beta.size(), beta.size()));
  Report_in_units(fit, s, beta, covariance);

  Eigen::Index widest = 0;
  for (Eigen::Index j = 1; j < beta.size(); ++j)
    if (widest == 0 || covariance(j, j) > covariance(widest, widest)) widest = j;
  fit.separated = !fit.converged ||
                  (widest > 0 && std::sqrt(covariance(widest, widest)) > SEPARATION_STD_ERROR);
  if (fit.separated && widest > 0) fit.separating_column = columns[widest - 1];
  fit.auc = Fitted_auc(fit, x, presence);
  return fit;
}

double Predictor(const LogisticFit& fit, const Eigen::MatrixXf& x, Eigen::Index row) {
  double eta = fit.coefficients[0].estimate;
  for (std::size_t j = 1; j < fit.coefficients.size(); ++j)
    eta += fit.coefficients[j].estimate * x(row, fit.coefficients[j].column);
  return eta;
}

}  // namespace tervano::analysis
