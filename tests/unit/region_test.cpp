/*
 * Reads small 2 x 3 region maps twice into the same state with Read_region, then checks the log,
 * the cell count of region 0 and the stored codes.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/input.h"
#include "reader_fixture.h"

namespace tervano::testing {
namespace {

struct CountCase {
  const char* name;
  int output_switch;
  const char* map;  // 2 rows of 3 cells
  int cells;
  int row_1_column_0;  // stored as read, protected codes unshifted
};

class RegionTest : public ReaderTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(RegionTest, CountsRegionAndProtectedCellsAfreshEveryYear) {
  const CountCase c = GetParam();
  state.n_regions = 1;
  state.n_cover = 2;
  state.nrows = 2;
  state.ncols = 3;
  state.held = Every_row(state);
  state.output_switch = c.output_switch;
  state.region_file_name = "region.fil";
  // Six lines stand before the cells only when output_switch is above 0; the other case's file
  // starts with its cells.
  const std::string header = c.output_switch > 0 ? "h\nh\nh\nh\nh\nh\n" : "";
  Write_file("region.fil", header + c.map);
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 3; ++col) state.cover_map[r][col] = col % 2;
  state.cover_map[1][2] = NODATA;  // a no-data cell's cover is not looked at
  const std::string line = "\n number of cells in region 0: " + std::to_string(c.cells);
  // The second year reads the same file again: a count carried over would make the first case's 3
  // + 2 = 5 cells into 10, in the log and in cells_in_region.
  for (int year = 1; year <= 2; ++year) {
    state.year = year;
    Read_region(run_);
  }
  EXPECT_EQ(Log_text(), line + line);
  EXPECT_EQ(state.cells_in_region[0], c.cells);
  EXPECT_EQ(state.region_map[1][0], c.row_1_column_0);
  // Both maps end in -9999, so this holds for either case.
  EXPECT_EQ(state.region_map[1][2], NODATA);
}

INSTANTIATE_TEST_SUITE_P(
    RegionMaps, RegionTest,
    ::testing::Values(CountCase{"ProtectedCountNoDataNot", 1, "0 0 0\n-9998 -9998 -9999\n", 5,
                                PROTECTED_BASE},
                      CountCase{"OnlyNoData", 0, "-9999 -9999 -9999 -9999 -9999 -9999", 0, NODATA}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tervano::testing
