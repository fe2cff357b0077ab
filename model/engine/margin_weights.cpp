/*
 * Finds how far the weights between types must change for the areas' response to match an observed
 * move. Add_secant_correction measures with Apply_laplacian what the present weights fail to
 * explain, has Solve_laplacian turn that into one multiplier per type, and adds the resulting
 * products to w. The caller supplies every array, and w is written only after the solve has
 * succeeded.
 */
#include "engine/margin_weights.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tervano {

void Apply_laplacian(int n, const double* w, const double* v, double* out) {
  for (int k = 0; k < n; ++k) {
    double sum = 0;
    for (int j = 0; j < n; ++j) sum += j == k ? 0 : w[k * n + j] * (v[k] - v[j]);
    out[k] = sum;
  }
}

// Gaussian elimination with partial pivoting on the first n - 1 rows and
// columns (the last type grounded).
bool Solve_laplacian(int n, const double* w, const double* rhs, double* x, double* m) {
  const int size = n - 1;
  for (int a = 0; a < size; ++a) {
    double degree = 0;
    for (int j = 0; j < n; ++j) degree += j == a ? 0 : w[a * n + j];
    for (int b = 0; b < size; ++b) m[a * n + b] = a == b ? degree : -w[a * n + b];
    x[a] = rhs[a];
  }
  for (int col = 0; col < size; ++col) {
    int pivot = col;
    for (int row = col + 1; row < size; ++row)
      if (std::fabs(m[row * n + col]) > std::fabs(m[pivot * n + col])) pivot = row;
    // Written as a negation so that a NaN pivot is refused along with a zero one.
    if (!(std::fabs(m[pivot * n + col]) > 0)) return false;
    if (pivot != col) {
      for (int b = 0; b < size; ++b) std::swap(m[col * n + b], m[pivot * n + b]);
      std::swap(x[col], x[pivot]);
    }
    for (int row = col + 1; row < size; ++row) {
      const double factor = m[row * n + col] / m[col * n + col];
      for (int b = col; b < size; ++b) m[row * n + b] -= factor * m[col * n + b];
      x[row] -= factor * x[col];
    }
  }
  for (int row = size - 1; row >= 0; --row) {
    double sum = x[row];
    for (int b = row + 1; b < size; ++b) sum -= m[row * n + b] * x[b];
    x[row] = sum / m[row * n + row];
  }
  x[n - 1] = 0;
  for (int a = 0; a < n; ++a)
    if (!std::isfinite(x[a])) return false;
  return true;
}

bool Add_secant_correction(int n, double* w, const double* dp, const double* da, double* work) {
  double* squares = work;
  double* matrix = work + n * n;
  double* missed = matrix + n * n;
  double* lambda = missed + n;
  double largest = 0;
  for (int k = 0; k < n; ++k) {
    for (int j = 0; j < n; ++j) {
      const double d = dp[k] - dp[j];
      squares[k * n + j] = d * d;
      largest = std::max(largest, std::fabs(d));
    }
  }
  if (!(largest > 0)) return false;  // a common move changes no cell
  Apply_laplacian(n, w, dp, missed);
  for (int k = 0; k < n; ++k) missed[k] = -(da[k] + missed[k]);
  // The solver leaves out the last type's equation, which holds by itself only when the right-hand
  // side sums to 0; da and rounding need not give that.
  Remove_mean(n, missed);
  if (!Solve_laplacian(n, squares, missed, lambda, matrix)) return false;
  // Both factors change sign when k and j swap, so w stays symmetric. With n = 2, a weight of 3,
  // dp = (1, 0) and da = (-5, 5), missed is (2, -2), lambda is (2, 0) and the weight becomes 5, so
  // that -L dp equals da.
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      if (j != k) w[k * n + j] += (lambda[k] - lambda[j]) * (dp[k] - dp[j]);
  return true;
}

double Mean(int n, const double* values) {
  double sum = 0;
  for (int k = 0; k < n; ++k) sum += values[k];
  return sum / n;
}

void Remove_mean(int n, double* values) {
  const double mean = Mean(n, values);
  for (int k = 0; k < n; ++k) values[k] -= mean;
}

}  // namespace tervano
