// The linear algebra of the fast solver: a weighted graph Laplacian over the
// cover types of an iteration set. The weights w (n x n, row-major,
// symmetric, the diagonal unused) are the cells per unit of variable on the
// margin between two types; L v has, for type k, the sum over j of
// w_kj (v_k - v_j).
#pragma once

namespace tervano {

// out = L v.
void Apply_laplacian(int n, const double* w, const double* v, double* out);

// Solves L x = rhs with x[n - 1] = 0 (the common shift of the variables is
// free); rhs must sum to 0. work holds n x n values. False when the weights
// leave a type unconnected, or the result is not finite.
bool Solve_laplacian(int n, const double* w, const double* rhs, double* x, double* work);

// The least change of the weights (in the sum of squares) after which the
// areas' move answers the variables' move dp as da = -L dp: with
// d_kj = dp_k - dp_j the change is (lambda_k - lambda_j) d_kj, where the
// Laplacian of the weights d_kj^2 takes lambda to what -L dp missed. Adds it
// to w; false (w as it was) when every variable moved alike. work holds
// 2 n x n + 2 n values.
bool Add_secant_correction(int n, double* w, const double* dp, const double* da, double* work);

// Subtracts the mean of the n values from each.
void Remove_mean(int n, double* values);
double Mean(int n, const double* values);

}  // namespace tervano
