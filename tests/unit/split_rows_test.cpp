// The split of the rows into parts of about the same number of allocatable
// cells.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/row_split.h"

namespace tervano {
namespace {

using Blocks = std::vector<std::pair<int, int>>;

Blocks Blocks_of(const std::vector<long long>& allocatable_by_row, int parts) {
  Blocks blocks;
  for (const RowBlock& block : Split_rows(allocatable_by_row, parts))
    blocks.emplace_back(block.first, block.end);
  return blocks;
}

TEST(SplitRows, BalancesAllocatableCellsAndCoversEveryRow) {
  // Six rows of four cells, the allocatable cells by row 4 0 0 4 4 0.
  const std::vector<long long> by_row = {4, 0, 0, 4, 4, 0};
  EXPECT_EQ(Blocks_of(by_row, 1), (Blocks{{0, 6}}));
  // 12 cells: the second part begins at row 4, the first before which at
  // least 6 lie (8 do).
  EXPECT_EQ(Blocks_of(by_row, 2), (Blocks{{0, 4}, {4, 6}}));
  EXPECT_EQ(Blocks_of(by_row, 3), (Blocks{{0, 1}, {1, 4}, {4, 6}}));
  // More parts than rows with land: some parts hold no row.
  EXPECT_EQ(Blocks_of(by_row, 8),
            (Blocks{{0, 1}, {1, 1}, {1, 4}, {4, 4}, {4, 4}, {4, 5}, {5, 5}, {5, 6}}));
}

TEST(SplitRows, GridWithoutAllocatableCellsSplitsByRows) {
  EXPECT_EQ(Blocks_of(std::vector<long long>(10, 0), 3), (Blocks{{0, 3}, {3, 6}, {6, 10}}));
}

}  // namespace
}  // namespace tervano
