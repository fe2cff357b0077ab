// The areas that the prepared pass gives from its counts of cells: the cell
// area added once per cell in single precision, as the cell-by-cell sum
// makes it, for counts on either side of its groups of cells and for cell
// areas whose sums round at every step; checked against a plain fold.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <tuple>

#include "engine/allocation_plan.h"
#include "engine/engine.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

float Added_up(float cellsize, int n) {
  float area = 0;
  for (int i = 0; i < n; ++i) area += cellsize;
  return area;
}

// One row of n cells of type 0 that keep it (staticity 1, demand not
// falling), then a cell without data; a second type takes none.
void Set_up_row(ModelState& state, RunLog& log, int n, float cellsize) {
  state.n_cover = 2;
  state.n_regions = 1;
  state.nrows = 1;
  state.ncols = n + 1;
  state.cellsize = cellsize;
  state.n_total_factors = 1;
  state.cells_in_region[0] = n;
  for (int k = 0; k < 2; ++k) {
    state.cover_codes[k] = k;
    state.staticity[k] = 1;
    state.demand_direction[0][k] = 1;
    state.demand_scale[0][k] = 1;
    for (int j = 0; j < 2; ++j) state.allow[k][j] = 1;
  }
  Make_mat(state, log);
  state.region_map[0][n] = NODATA;
  state.alloc_map[0][0][n] = 1;  // not counted
}

class CountedArea : public TempDirTest,
                    public ::testing::WithParamInterface<std::tuple<int, float>> {};

TEST_P(CountedArea, IsTheCellAreaAddedOncePerCell) {
  const auto& [n, cellsize] = GetParam();
  Set_up_row(state, run_.log, n, cellsize);
  Reset_iteration(state);
  state.iteration = 1;
  Allocate(state, run_.log);
  ASSERT_TRUE(state.allocation_plan && state.allocation_plan->counts_apply);
  Areas areas;
  Allocated_areas(state, areas);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(areas[0][0]),
            std::bit_cast<std::uint64_t>(static_cast<double>(Added_up(cellsize, n))))
      << areas[0][0] << " against " << Added_up(cellsize, n);
  EXPECT_EQ(areas[0][1], 0.0);
}

// The counts about the groups of OPEN_GROUP cells, up to every cell that
// a study area of the classic capacities holds.
INSTANTIATE_TEST_SUITE_P(
    CountsAndCellAreas, CountedArea,
    ::testing::Combine(::testing::Values(0, 1, OPEN_GROUP - 1, OPEN_GROUP, OPEN_GROUP + 1,
                                         2 * OPEN_GROUP, 4095, 4097,
                                         static_cast<int>(CLASSIC_CAPACITIES.cells)),
                       ::testing::Values(0.1f, 0.3f, 900.0f, 2.5e-4f)));

}  // namespace
}  // namespace tervano::testing
