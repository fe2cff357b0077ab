// The split of the rows into parts of about the same number of allocatable
// cells.
#include "distributed/row_split.h"

#include <gtest/gtest.h>

#include <vector>

#include "state/state.h"

namespace tervano::distributed {
namespace {

constexpr std::int32_t LAND = FIRST_ALLOCATABLE;
constexpr std::int32_t WATER = NODATA;

std::vector<std::pair<int, int>> Blocks(const std::vector<std::int32_t>& region, int nrows,
                                        int ncols, int parts) {
  std::vector<std::pair<int, int>> blocks;
  for (const RowBlock& block : Split_rows(region.data(), nrows, ncols, parts))
    blocks.emplace_back(block.first, block.end);
  return blocks;
}

TEST(SplitRows, BalancesAllocatableCellsAndCoversEveryRow) {
  // Six rows of four cells: the allocatable cells by row are 4 0 0 4 4 0.
  std::vector<std::int32_t> region(24, WATER);
  for (int row : {0, 3, 4})
    for (int col = 0; col < 4; ++col) region[row * 4 + col] = LAND;
  using B = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Blocks(region, 6, 4, 1), (B{{0, 6}}));
  // 12 cells: the second part begins at row 4, the first before which at
  // least 6 lie (8 do).
  EXPECT_EQ(Blocks(region, 6, 4, 2), (B{{0, 4}, {4, 6}}));
  EXPECT_EQ(Blocks(region, 6, 4, 3), (B{{0, 1}, {1, 4}, {4, 6}}));
  // More parts than rows with land: some parts hold no row.
  EXPECT_EQ(Blocks(region, 6, 4, 8),
            (B{{0, 1}, {1, 1}, {1, 4}, {4, 4}, {4, 4}, {4, 5}, {5, 5}, {5, 6}}));
}

TEST(SplitRows, GridWithoutAllocatableCellsSplitsByRows) {
  const std::vector<std::int32_t> region(10 * 3, WATER);
  using B = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Blocks(region, 10, 3, 3), (B{{0, 3}, {3, 6}, {6, 10}}));
}

}  // namespace
}  // namespace tervano::distributed
