// The rows each part of a run holds: its block of the split as its own
// rows, and the halo rows its neighbourhood windows read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/row_split.h"
#include "input/input.h"
#include "state/state.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

struct HeldCase {
  const char* name;
  std::vector<long long> allocatable_by_row;
  int parts;
  int halo;
  std::vector<HeldRows> held;  // by part
};

class HeldRowsOfPart : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldRowsOfPart, OwnRowsAreTheBlockAndTheHaloIsClippedAtTheEdges) {
  const HeldCase& c = GetParam();
  for (int p = 0; p < c.parts; ++p) {
    const HeldRows held = Held_rows_of_part(c.allocatable_by_row, p, c.parts, c.halo);
    const HeldRows& expected = c.held[p];
    EXPECT_EQ(held.first, expected.first) << "part " << p;
    EXPECT_EQ(held.end, expected.end) << "part " << p;
    EXPECT_EQ(held.own_first, expected.own_first) << "part " << p;
    EXPECT_EQ(held.own_end, expected.own_end) << "part " << p;
    EXPECT_TRUE(held.split) << "part " << p;
  }
}

// 100 rows: the first 40 without allocatable cells, then 3 per row.
std::vector<long long> Land_below_row_40() {
  std::vector<long long> by_row(100, 0);
  for (int r = 40; r < 100; ++r) by_row[r] = 3;
  return by_row;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldRowsOfPart,
    ::testing::Values(
        HeldCase{"OnePartHoldsEveryRow", Land_below_row_40(), 1, 24, {{0, 100, 0, 100, true}}},
        // 180 cells: the second part begins at row 70, after 90 of them.
        HeldCase{"HaloOfTwoParts",
                 Land_below_row_40(),
                 2,
                 24,
                 {{0, 94, 0, 70, true}, {46, 100, 70, 100, true}}},
        HeldCase{"NoHaloWithoutNeighbourhood",
                 Land_below_row_40(),
                 3,
                 0,
                 {{0, 60, 0, 60, true}, {60, 80, 60, 80, true}, {80, 100, 80, 100, true}}},
        HeldCase{"HaloClippedAtBothEdges",
                 Land_below_row_40(),
                 3,
                 24,
                 {{0, 84, 0, 60, true}, {36, 100, 60, 80, true}, {56, 100, 80, 100, true}}},
        // Without allocatable cells the rows are split by number.
        HeldCase{"NoLandSplitsByRows",
                 std::vector<long long>(9, 0),
                 3,
                 1,
                 {{0, 4, 0, 3, true}, {2, 7, 3, 6, true}, {5, 9, 6, 9, true}}}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

class SplitRowsOfRunTest : public TempDirTest {};

// Every part reads its share of the region file and takes its rows of one
// split: the own rows tile the study area in part order.
TEST_F(SplitRowsOfRunTest, EveryPartTakesItsRowsOfOneSplit) {
  std::string region;
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 4; ++c) region += r < 10 || c == 0 ? "-9999 " : "0 ";
    region += "\n";
  }
  Write_file("region.fil", region);
  for (int neigh_switch : {0, 1}) {
    ThreadParts parts(3);
    std::vector<HeldRows> held(3);
    parts.Run_each([&](int p) {
      RunContext run;
      run.state.nrows = 30;
      run.state.ncols = 4;
      run.state.neigh_switch = neigh_switch;
      run.state.region_file_name = "region.fil";
      run.state.parts = &parts.Of(p);
      Split_rows_of_run(run);
      held[p] = run.state.held;
    });
    const int halo = neigh_switch > 0 ? 24 : 0;
    // 60 allocatable cells, 3 in each row from row 10 on.
    const int own_first[] = {0, 17, 24, 30};
    for (int p = 0; p < 3; ++p) {
      EXPECT_TRUE(held[p].split);
      EXPECT_EQ(held[p].own_first, own_first[p]) << "part " << p;
      EXPECT_EQ(held[p].own_end, own_first[p + 1]) << "part " << p;
      EXPECT_EQ(held[p].first, std::max(0, own_first[p] - halo)) << "part " << p;
      EXPECT_EQ(held[p].end, std::min(30, own_first[p + 1] + halo)) << "part " << p;
    }
  }
}

TEST_F(SplitRowsOfRunTest, ARunWithoutPartsKeepsEveryRow) {
  RunContext run;
  run.state.nrows = 5;
  run.state.ncols = 2;
  run.state.region_file_name = "region.fil";
  Split_rows_of_run(run);
  EXPECT_FALSE(run.state.held.split);
}

}  // namespace
}  // namespace tervano::testing
