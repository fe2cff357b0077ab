// The yearly probability maps: a logistic regression per cover type on the
// location factors, optionally mixed with a second one on the neighbourhood
// grids, plus an optional weighted location-specific addition.
#include <cmath>

#include "engine/engine.h"
#include "engine/parallel.h"
#include "state/state.h"

namespace tervano {

namespace {

// The highest probability a location-specific addition may give.
constexpr float PROB_CAP = 1.2f;

// The linear predictor of one regression equation at one cell, rounded to
// single precision after the constant and after every term.
float Predictor(const ModelState& state, double constant, int n_terms, const float* coefs,
                const int* factors, int cell) {
  float z = static_cast<float>(constant);
  for (int l = 0; l < n_terms; ++l) {
    const float v = state.grids[factors[l]].data()[cell];
    z = static_cast<float>(static_cast<double>(z) + static_cast<double>(coefs[l]) * v);
  }
  return z;
}

// e^z / (e^z + 1) in double on the single-precision predictor; 1 where e^z
// overflows (the quotient would be undefined there).
double Logistic(float z) {
  const double ez = std::exp(static_cast<double>(z));
  if (std::isinf(ez)) return 1.0;
  return ez / (ez + 1.0);
}

float Cell_probability(const ModelState& state, int k, int c, int cell, int region) {
  const int r = state.region_switch >= 1 ? region : 0;
  const float z_loc = Predictor(state, state.loc_const[r][c], state.loc_nterms[r][c],
                                state.loc_coef[r][c].data(), state.loc_factor[r][c].data(), cell);
  float prob;
  if (state.neigh_switch == 1) {
    const float z_nbh = Predictor(state, state.nbh_const[r][c], state.nbh_nterms[r][c],
                                  state.nbh_coef[r][c].data(), state.nbh_factor[r][c].data(), cell);
    const double w = state.neigh_weight[k];
    prob = static_cast<float>(Logistic(z_loc) * (1.0 - w) + Logistic(z_nbh) * w);
  } else {
    prob = static_cast<float>(Logistic(z_loc));
  }
  if (state.locspec_switch > 0) {
    const float g = state.grids[Locspec_slot(state, c)].data()[cell];
    prob =
        static_cast<float>(static_cast<double>(prob) +
                           static_cast<double>(g) * static_cast<double>(state.locspec_weight[k]));
    if (prob > PROB_CAP) prob = PROB_CAP;
  }
  return prob;
}

}  // namespace

// The own rows only: the pass allocates no other, and the neighbourhood
// grids of the halo rows are not computed.
void Calc_prob(ModelState& state) {
  const std::int32_t* region = state.region_map.data();
  const int ncols = state.ncols;
  const int first = state.held.Own_first_local();
  Parallel_rows(state, state.held.Own_end_local() - first, ncols, [&](int own_row) {
    const int row = first + own_row;
    for (int k = 0; k < state.n_cover; ++k) {
      const int c = state.cover_codes[k];
      float* prob = state.prob_map[c].data();
      for (int col = 0; col < ncols; ++col) {
        const int cell = row * ncols + col;
        prob[cell] = region[cell] < 0 ? NODATA : Cell_probability(state, k, c, cell, region[cell]);
      }
    }
  });
}

}  // namespace tervano
