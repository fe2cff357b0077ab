// The land-cover map a year after the first starts from: the one the run
// wrote the year before, in its output folder, or, with the rows split over
// parts, in the folder of the first part, which alone writes the maps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/input.h"
#include "state/state.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

constexpr int NROWS = 6, NCOLS = 3;

// A cover map whose cells all hold `type`, but for the first row's type 2.
std::string Cover_map(int type) {
  std::string text;
  for (int r = 0; r < NROWS; ++r)
    for (int c = 0; c < NCOLS; ++c)
      text += std::to_string(r == 0 ? 2 : type) + (c + 1 < NCOLS ? " " : "\n");
  return text;
}

class CoverReadBack : public TempDirTest {
 protected:
  // The cover map part `part` holds after reading year 2's: its cells, and
  // the share of type 1 that the run took from it.
  struct ReadBack {
    std::vector<int> cells;
    float share_of_type_1 = 0;
  };

  ReadBack Read(CellParts* parts, const HeldRows& held) {
    RunContext run;
    const std::string part = std::to_string(parts ? parts->Part() : 0);
    run.folders.study = dir_.string();
    run.folders.output = (dir_ / ("out" + part)).string();
    run.folders.maps = (dir_ / "maps").string();
    ModelState& state = run.state;
    state.nrows = NROWS;
    state.ncols = NCOLS;
    state.n_cover = 3;
    state.year = 2;
    state.parts = parts;
    state.held = held;
    state.cover_map.allocate(held.Count(), NCOLS);
    Read_cover(run);
    ReadBack back;
    for (int r = 0; r < held.Count(); ++r)
      for (int c = 0; c < NCOLS; ++c) back.cells.push_back(state.cover_map[r][c]);
    back.share_of_type_1 = state.fraction[1];
    return back;
  }

  void SetUp() override {
    TempDirTest::SetUp();
    // The first part's maps hold type 1; each part's own folder a stale
    // map of type 0 from an earlier run.
    for (const char* folder : {"maps", "out0", "out1", "out2"})
      std::filesystem::create_directory(dir_ / folder);
    Write_file(dir_ / "maps" / "cov_all.1", Cover_map(1));
    for (const char* folder : {"out0", "out1", "out2"})
      Write_file(dir_ / folder / "cov_all.1", Cover_map(0));
  }
};

TEST_F(CoverReadBack, SplitRowsAreReadFromTheFirstPartsMaps) {
  ThreadParts parts(3);
  std::vector<ReadBack> back(3);
  std::vector<HeldRows> held = {{0, 3, 0, 2, true}, {1, 5, 2, 4, true}, {3, 6, 4, 6, true}};
  parts.Run_each([&](int p) { back[p] = Read(&parts.Of(p), held[p]); });
  for (int p = 0; p < 3; ++p) {
    std::vector<int> expected;
    for (int r = held[p].first; r < held[p].end; ++r)
      expected.insert(expected.end(), NCOLS, r == 0 ? 2 : 1);
    EXPECT_EQ(back[p].cells, expected) << "part " << p;
    EXPECT_EQ(back[p].share_of_type_1, 15.0f / 18.0f) << "part " << p;
  }
}

TEST_F(CoverReadBack, RowsNotSplitAreReadFromTheRunsOwnFolder) {
  const HeldRows every{0, NROWS, 0, NROWS, false};
  const ReadBack alone = Read(nullptr, every);
  EXPECT_EQ(alone.cells[NCOLS], 0);
  ThreadParts parts(2);
  std::vector<ReadBack> back(2);
  parts.Run_each([&](int p) { back[p] = Read(&parts.Of(p), every); });
  for (const ReadBack& part : back) EXPECT_EQ(part.cells, alone.cells);
}

}  // namespace
}  // namespace tervano::testing
