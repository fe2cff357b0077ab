#include <algorithm>
#include <cstdint>

#include "engine/engine.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

// The weight table holds windows of up to 49 x 49 cells per type.
constexpr int MAX_HALF_WIDTH = 24;
constexpr int MAX_WIDTH = 2 * MAX_HALF_WIDTH + 1;

// The settings of "neighmat.txt" for one year.
struct Kernels {
  int half_width[MAX_COVER];
  float weight[MAX_COVER][MAX_WIDTH][MAX_WIDTH];  // [row offset + s][column offset + s]
};

void Read_neighmat(Kernels& kernels) {
  TokenReader reader;
  if (!reader.Open("neighmat.txt")) Fatal("no file: neighmat.txt");
  Log("\n NEIGHBORHOOD CONFIGURATION\n");
  Log("\n weights for neighborhood function: ");
  for (int t = 0; t < state.n_cover; ++t) {
    state.neigh_weight[t] = reader.Read_real();
    Log(" %3.2f ", state.neigh_weight[t]);
  }
  for (int t = 0; t < state.n_cover; ++t) {
    const int s = reader.Read_int();
    if (s > MAX_HALF_WIDTH)
      Fatal("\n ERROR in neighmat.txt: kernel size %d of land use %d is above 24 -- Exit\n", s, t);
    kernels.half_width[t] = s;
    Log("\n land use: %d\n kernel size: %d\n", t, s);
    // A negative half-width has no window and reads no weights.
    for (int i = 0; i <= 2 * s; ++i) {
      for (int j = 0; j <= 2 * s; ++j) {
        kernels.weight[t][i][j] = reader.Read_real();
        Log("%3.2f ", kernels.weight[t][i][j]);
      }
      Log("\n");
    }
  }
}

// The weighted share of type t in the window around (row, col), over the
// neighbours with data (protected cells count), divided by the type's share
// of the whole map; 0 when no weight counts.
float Enrichment(const Kernels& kernels, int t, int row, int col) {
  const int s = kernels.half_width[t];
  // The window clipped at the grid's edges.
  const int a_first = std::max(-s, -row);
  const int a_last = std::min(s, state.nrows - 1 - row);
  const int b_first = std::max(-s, -col);
  const int b_last = std::min(s, state.ncols - 1 - col);
  // Float sums, rounded after every addition.
  float total = 0;
  float part = 0;
  for (int a = a_first; a <= a_last; ++a) {
    const std::int32_t* region = state.region_map[row + a];
    const std::int32_t* cover = state.cover_map[row + a];
    const float* weights = kernels.weight[t][a + s];
    for (int b = b_first; b <= b_last; ++b) {
      if (region[col + b] <= NODATA) continue;
      const float w = weights[b + s];
      total += w;
      if (cover[col + b] == t) part += w;
    }
  }
  // The quotients in double, rounded to float once.
  if (total > 0) return static_cast<float>(static_cast<double>(part) / total / state.fraction[t]);
  return 0;
}

void Compute_grids(const Kernels& kernels) {
  for (int t = 0; t < state.n_cover; ++t) {
    RealGrid& grid = state.grids[state.n_total_factors + t];
    for (int r = 0; r < state.nrows; ++r) {
      for (int c = 0; c < state.ncols; ++c) {
        grid[r][c] = state.region_map[r][c] == NODATA ? static_cast<float>(NODATA)
                                                      : Enrichment(kernels, t, r, c);
      }
    }
  }
}

}  // namespace

void Calc_neigh() {
  // A fixed table, filled anew by every call (nothing allocated per year).
  static Kernels kernels;
  Read_neighmat(kernels);
  Compute_grids(kernels);
}

}  // namespace tervano
