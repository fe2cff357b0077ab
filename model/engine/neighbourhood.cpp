#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#include "engine/engine.h"
#include "input/neighmat.h"
#include "state/state.h"

namespace tervano {

namespace {

// Which cells a window sums over, as all-ones / zero lanes, with MAX_HALF_WIDTH
// zero columns on either side so that a window row needs no clipping:
// counted = a neighbour with data (protected cells count), of_type[t] =
// counted and of cover type t.
constexpr int PAD = MAX_HALF_WIDTH;
constexpr int PADDED_COLS = MAX_COLS + 2 * PAD;
struct Masks {
  std::int32_t counted[MAX_ROWS][PADDED_COLS];
  std::int32_t of_type[MAX_COVER][MAX_ROWS][PADDED_COLS];
};

void Build_masks(Masks& masks) {
  for (int r = 0; r < state.nrows; ++r) {
    std::fill(std::begin(masks.counted[r]), std::end(masks.counted[r]), 0);
    for (int t = 0; t < state.n_cover; ++t)
      std::fill(std::begin(masks.of_type[t][r]), std::end(masks.of_type[t][r]), 0);
    for (int c = 0; c < state.ncols; ++c) {
      const bool counted = state.region_map[r][c] > NODATA;
      masks.counted[r][PAD + c] = counted ? -1 : 0;
      for (int t = 0; t < state.n_cover; ++t)
        masks.of_type[t][r][PAD + c] = counted && state.cover_map[r][c] == t ? -1 : 0;
    }
  }
}

// sums[c] = single(sums[c] + w) for every cell c whose neighbour at
// column c + offset is in the mask. Adding +0 instead leaves a sum as it
// is: a sum that starts at +0 never becomes -0, so the skipped neighbours
// need no branch and the loop runs over many cells at once.
__attribute__((target_clones("avx2", "default"))) void Add_weight(float* sums,
                                                                  const std::int32_t* mask, float w,
                                                                  int n) {
  for (int c = 0; c < n; ++c) sums[c] += mask[c] != 0 ? w : 0.0f;
}

bool Same_kernel(const Kernels& kernels, int t, int u) {
  const int s = kernels.half_width[t];
  if (kernels.half_width[u] != s) return false;
  if (s < 0) return true;  // no window, no weights
  for (int i = 0; i <= 2 * s; ++i)
    for (int j = 0; j <= 2 * s; ++j)
      if (std::bit_cast<std::uint32_t>(kernels.weight[t][i][j]) !=
          std::bit_cast<std::uint32_t>(kernels.weight[u][i][j]))
        return false;
  return true;
}

// The grids of the types listed, which share one window: for each row the
// window's offsets run outermost (row offset a, then column offset b, in
// the order every cell's sums take them) over the whole row of cells, so
// each cell's total and part are rounded after the same additions in the
// same order as one cell at a time would. total does not depend on the
// type and is summed once for the group.
void Compute_group(const Kernels& kernels, const Masks& masks, const int* types, int count) {
  const int s = kernels.half_width[types[0]];
  const int n = state.ncols;
  float total[MAX_COLS];
  float part[MAX_COVER][MAX_COLS];
  for (int r = 0; r < state.nrows; ++r) {
    std::fill(total, total + n, 0.0f);
    for (int k = 0; k < count; ++k) std::fill(part[k], part[k] + n, 0.0f);
    // A negative half-width has no window: the sums stay 0.
    if (s >= 0) {
      const int a_first = std::max(-s, -r);
      const int a_last = std::min(s, state.nrows - 1 - r);
      for (int a = a_first; a <= a_last; ++a) {
        const float* weights = kernels.weight[types[0]][a + s];
        for (int b = -s; b <= s; ++b) {
          const float w = weights[b + s];
          Add_weight(total, &masks.counted[r + a][PAD + b], w, n);
          for (int k = 0; k < count; ++k)
            Add_weight(part[k], &masks.of_type[types[k]][r + a][PAD + b], w, n);
        }
      }
    }
    // The quotients in double, rounded to float once; 0 when no weight
    // counts.
    for (int k = 0; k < count; ++k) {
      const int t = types[k];
      float* row = state.grids[Neighbourhood_slot(t)][r];
      for (int c = 0; c < n; ++c) {
        if (state.region_map[r][c] == NODATA)
          row[c] = static_cast<float>(NODATA);
        else if (total[c] > 0)
          row[c] =
              static_cast<float>(static_cast<double>(part[k][c]) / total[c] / state.fraction[t]);
        else
          row[c] = 0;
      }
    }
  }
}

// Each type's grid: the weighted share of the type in the window around a
// cell, over the neighbours with data, divided by the type's share of the
// whole map. Types with the same window are computed together.
void Compute_grids(const Kernels& kernels) {
  static Masks masks;
  Build_masks(masks);
  bool done[MAX_COVER] = {};
  for (int t = 0; t < state.n_cover; ++t) {
    if (done[t]) continue;
    int types[MAX_COVER];
    int count = 0;
    for (int u = t; u < state.n_cover; ++u) {
      if (!done[u] && Same_kernel(kernels, t, u)) {
        types[count++] = u;
        done[u] = true;
      }
    }
    Compute_group(kernels, masks, types, count);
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
