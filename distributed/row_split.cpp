/*
 * Counts the allocatable cells of each row of a region map and hands the counts to the engine's
 * splitter, which takes one weight per row instead of the map.
 */
#include "distributed/row_split.h"

#include "engine/row_split.h"
#include "state/state.h"

namespace tervano::distributed {

namespace {

std::vector<long long> Allocatable_by_row(const std::int32_t* region, int nrows, int ncols) {
  std::vector<long long> by_row(static_cast<std::size_t>(nrows), 0);
  for (int row = 0; row < nrows; ++row) {
    // Widened before multiplying, so that row * ncols cannot overflow an int on a large grid.
    const std::int32_t* cells = region + static_cast<long long>(row) * ncols;
    for (int col = 0; col < ncols; ++col) by_row[row] += cells[col] >= FIRST_ALLOCATABLE ? 1 : 0;
  }
  return by_row;
}

}  // namespace

std::vector<RowBlock> Split_rows(const std::int32_t* region, int nrows, int ncols, int parts) {
  return tervano::Split_rows(Allocatable_by_row(region, nrows, ncols), parts);
}

}  // namespace tervano::distributed
