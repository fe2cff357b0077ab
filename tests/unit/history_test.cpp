#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "recording_events.h"
#include "run/run.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

// A 2 x 3 grid with two cover types.
class AgeTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    state.nrows = 2;
    state.ncols = 3;
    state.n_cover = 2;
    state.cover_codes[1] = 1;
    Make_mat(run_.state, run_.log);
  }

  std::vector<int> Ages() {
    std::vector<int> ages;
    for (int r = 0; r < state.nrows; ++r)
      for (int c = 0; c < state.ncols; ++c) ages.push_back(state.age_map[r][c]);
    return ages;
  }
};

TEST_F(AgeTest, InitialAgesAreReadFromAge0WithOrWithoutHeader) {
  struct Case {
    int output_switch;
    const char* file;
  };
  const Case cases[] = {
      {0, "4 0 -9999\n 7 12 3\n"},
      {1, "ncols 3\nnrows 2\nx\ny\ncellsize 1\nNODATA_value -9999\n4 0 -9999 7 12 3"},
      {2, "a\nb\nc\nd\ne\nf\n4\n0\n-9999\n7\n12\n3\n"},
  };
  for (const auto& c : cases) {
    state.output_switch = c.output_switch;
    Write_file("age.0", c.file);
    Set_initial_ages(run_);
    EXPECT_EQ(Ages(), (std::vector<int>{4, 0, -9999, 7, 12, 3})) << c.file;
  }
}

TEST_F(AgeTest, MissingAge0EndsTheRunOnlyInFileMode) {
  run_.log.Open("log.fil", ".");
  state.history_mode = 1;
  Set_initial_ages(run_);  // random ages need no file
  state.history_mode = 0;
  EXPECT_EQ(Exit_status_of([&] { Set_initial_ages(run_); }), 1);
  EXPECT_EQ(Read_file("log.fil"), "no file: age.0");
}

TEST_F(AgeTest, RandomAgesTakeOneDrawPerCellInRowMajorOrder) {
  struct Case {
    int history_mode;
    int max_age;
  };
  for (const Case c : {Case{1, 10}, Case{2, 10}, Case{1, 0}, Case{1, 3}}) {
    state.history_mode = c.history_mode;
    state.max_age = c.max_age;
    state.random.seed(77);
    Set_initial_ages(run_);
    std::mt19937 replay(77);
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i) expected.push_back(static_cast<int>(replay() % (c.max_age + 1)));
    EXPECT_EQ(Ages(), expected) << c.max_age;
    for (int age : Ages()) {
      EXPECT_GE(age, 0);
      EXPECT_LE(age, c.max_age);
    }
    EXPECT_EQ(state.random(), replay()) << "one draw per cell, no more";
  }
}

TEST_F(AgeTest, NegativeHistoryModeKeepsZerosAndDrawsNothing) {
  state.history_mode = -1;
  state.max_age = 5;
  Set_initial_ages(run_);
  EXPECT_EQ(Ages(), std::vector<int>(6, 0));
  EXPECT_EQ(state.random(), std::mt19937()());
}

TEST_F(AgeTest, YearlyUpdateAgesKeptCellsAndRestartsChangedOnes) {
  struct Cell {
    int region, cover, allocated_type, age, expected;
  };
  // allocated_type -1: no type holds 1 at the cell.
  const Cell cells[] = {
      {0, 0, 0, 5, 6},           // kept its type
      {0, 1, 0, 5, 0},           // changed type
      {-9998, 1, 1, 5, -9999},   // protected
      {-9999, 0, -1, 5, -9999},  // no data
      {-9900, 0, 0, 5, -9999},   // the code -9900
      {0, 7, -1, 5, 0},          // a land-cover value that is no type
  };
  state.year = 1;
  for (int i = 0; i < 6; ++i) {
    const int r = i / 3, c = i % 3;
    state.region_map[r][c] = cells[i].region;
    state.cover_map[r][c] = cells[i].cover;
    if (cells[i].allocated_type >= 0) state.alloc_map[cells[i].allocated_type][r][c] = 1;
    state.age_map[r][c] = cells[i].age;
  }
  Advance_ages(run_.state);
  std::vector<int> expected;
  for (const auto& cell : cells) expected.push_back(cell.expected);
  EXPECT_EQ(Ages(), expected);

  // Two more years in the same type: the kept cell grows on, the changed
  // cell counts from 0, the others stay without age.
  state.cover_map[0][1] = 0;
  state.year = 2;
  Advance_ages(run_.state);
  state.year = 3;
  Advance_ages(run_.state);
  EXPECT_EQ(Ages(), (std::vector<int>{8, 2, -9999, -9999, -9999, 0}));
}

// Ages near the largest int (read from "age.0", say): a kept cell grows up
// to it and stays there; a changed one still starts again at 0.
TEST_F(AgeTest, AgesStopAtTheLargestInt) {
  const int oldest = 2147483647;
  const int start[] = {oldest, oldest - 1, oldest, oldest - 2, 0, oldest};
  const bool kept[] = {true, true, false, true, true, true};
  for (int i = 0; i < 6; ++i) {
    const int r = i / 3, c = i % 3;
    state.cover_map[r][c] = 0;
    state.alloc_map[kept[i] ? 0 : 1][r][c] = 1;
    state.age_map[r][c] = start[i];
  }
  for (int year = 1; year <= 2; ++year) {
    state.year = year;
    Advance_ages(run_.state);
  }
  EXPECT_EQ(Ages(), (std::vector<int>{oldest, oldest, 0, oldest, 2, oldest}));
}

}  // namespace
}  // namespace tervano::testing
