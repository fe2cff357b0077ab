#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "engine/parallel.h"
#include "input/neighmat.h"
#include "state/state.h"

namespace tervano {

namespace {

// Which cells a window sums over, as all-ones / zero bytes, with
// MAX_HALF_WIDTH zero columns on either side so that a window row needs no
// clipping: counted = a neighbour with data (protected cells count),
// of_type[t] = counted and of cover type t. Held from year to year (the
// buffer only grows).
constexpr int PAD = MAX_HALF_WIDTH;
class Masks {
 public:
  void Resize(int types, int nrows, int ncols) {
    nrows_ = nrows;
    stride_ = static_cast<std::size_t>(ncols) + 2 * std::size_t{PAD};
    bytes_.resize(static_cast<std::size_t>(types + 1) * nrows * stride_);
  }
  // The row's mask from its column -PAD on.
  std::uint8_t* counted(int row) { return bytes_.data() + row * stride_; }
  std::uint8_t* of_type(int type, int row) {
    return bytes_.data() + (static_cast<std::size_t>(type + 1) * nrows_ + row) * stride_;
  }

 private:
  int nrows_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// Over every held row: the windows of the own rows reach into the halo.
void Build_masks(ModelState& state, Masks& masks) {
  const int ncols = state.ncols;
  masks.Resize(state.n_cover, state.held.Count(), ncols);
  const int padded_cols = ncols + 2 * PAD;
  Parallel_rows(state, state.held.Count(), ncols, [&](int r) {
    std::uint8_t* counted = masks.counted(r);
    std::fill(counted, counted + padded_cols, 0);
    for (int t = 0; t < state.n_cover; ++t) {
      std::uint8_t* of_type = masks.of_type(t, r);
      std::fill(of_type, of_type + padded_cols, 0);
    }
    const std::int32_t* region = state.region_map[r];
    const std::int32_t* cover = state.cover_map[r];
    for (int c = 0; c < ncols; ++c) {
      if (region[c] <= NODATA) continue;
      counted[PAD + c] = 0xFF;
      if (cover[c] >= 0 && cover[c] < state.n_cover) masks.of_type(cover[c], r)[PAD + c] = 0xFF;
    }
  });
}

// sums[c] = single(sums[c] + w) for every cell c whose neighbour at
// column c + offset is in the mask. Adding +0 instead leaves a sum as it
// is: a sum that starts at +0 never becomes -0, so the skipped neighbours
// need no branch and the loop runs over many cells at once.
__attribute__((target_clones("avx2", "default"))) void Add_weight(float* sums,
                                                                  const std::uint8_t* mask, float w,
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
// sums holds room for count + 1 rows of cells: total, then each part.
// Rows first..last are rows of the grids; the window is clipped at the
// study area's edges and at the held rows (which the halo makes the same
// for own rows).
void Compute_rows(ModelState& state, const Kernels& kernels, Masks& masks, const int* types,
                  int count, int first, int last, float* sums) {
  const int s = kernels.half_width[types[0]];
  const int n = state.ncols;
  float* total = sums;
  float* part = sums + n;
  const HeldRows& held = state.held;
  for (int r = first; r < last; ++r) {
    std::fill(sums, sums + static_cast<std::size_t>(count + 1) * n, 0.0f);
    // A negative half-width has no window: the sums stay 0.
    if (s >= 0) {
      const int r_global = held.first + r;
      const int a_first = std::max({-s, -r_global, -r});
      const int a_last = std::min({s, state.nrows - 1 - r_global, held.Count() - 1 - r});
      for (int a = a_first; a <= a_last; ++a) {
        const float* weights = kernels.weight[types[0]][a + s];
        for (int b = -s; b <= s; ++b) {
          const float w = weights[b + s];
          Add_weight(total, masks.counted(r + a) + PAD + b, w, n);
          for (int k = 0; k < count; ++k)
            Add_weight(part + static_cast<std::size_t>(k) * n,
                       masks.of_type(types[k], r + a) + PAD + b, w, n);
        }
      }
    }
    // The quotients in double, rounded to float once; 0 when no weight
    // counts.
    const std::int32_t* region = state.region_map[r];
    for (int k = 0; k < count; ++k) {
      const int t = types[k];
      const float* type_sums = part + static_cast<std::size_t>(k) * n;
      float* row = state.grids[Neighbourhood_slot(state, t)][r];
      for (int c = 0; c < n; ++c) {
        if (region[c] == NODATA)
          row[c] = static_cast<float>(NODATA);
        else if (total[c] > 0)
          row[c] =
              static_cast<float>(static_cast<double>(type_sums[c]) / total[c] / state.fraction[t]);
        else
          row[c] = 0;
      }
    }
  }
}

// The own rows in one band per thread; the halo rows' grids are not
// needed.
void Compute_group(ModelState& state, const Kernels& kernels, Masks& masks, const int* types,
                   int count) {
  const int first = state.held.Own_first_local();
  const long rows = state.held.Own_end_local() - first;
  const int bands = Threads_for(state.threads, rows * state.ncols / MIN_CELLS_PER_THREAD);
  const std::size_t band_sums = static_cast<std::size_t>(count + 1) * state.ncols;
  std::vector<float> sums(bands * band_sums);
  Parallel_for(state, bands, bands, [&](long b) {
    Compute_rows(state, kernels, masks, types, count, first + static_cast<int>(b * rows / bands),
                 first + static_cast<int>((b + 1) * rows / bands), sums.data() + b * band_sums);
  });
}

// Each type's grid: the weighted share of the type in the window around a
// cell, over the neighbours with data, divided by the type's share of the
// whole map. Types with the same window are computed together.
void Compute_grids(ModelState& state, const Kernels& kernels) {
  Masks masks;
  Build_masks(state, masks);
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
    Compute_group(state, kernels, masks, types, count);
  }
}

}  // namespace

void Calc_neigh(RunContext& run) {
  // A table of fixed size (large for the stack), filled anew by every call.
  const auto kernels = std::make_unique<Kernels>();
  Read_neighmat(run, *kernels);
  try {
    Compute_grids(run.state, *kernels);
  } catch (const std::bad_alloc&) {
    Out_of_memory(run.log);
  }
}

}  // namespace tervano
