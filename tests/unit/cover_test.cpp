/*
 * Checks how Read_cover loads the land-cover map that a year starts from. Each case writes one map
 * file into the test's folder, runs the reader with the log open and compares the whole log text,
 * then, for a readable map, the shares and cells left in the state. The file read is numbered one
 * below the year, so the case for year 5 writes cov_all.4. Cases that must end the run are checked
 * on log text and exit status alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "input/input.h"
#include "recording_events.h"
#include "run/log.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

// A 2 x 3 study area whose log is open, with a land-cover map of a year.
struct CoverCase {
  const char* name;
  int n_cover;
  // With 1 the reader skips six header lines before the cells; with 0 the first word must already
  // be a cell.
  int output_switch;
  int year;
  const char* file;
  std::string content;
  std::string log;  // what Read_cover writes, or the fatal message
  // A type without cells is logged with share 0 but has 9 in state.fraction, as type 3 in the
  // first case.
  std::vector<float> fractions = {};
  // Left empty where reading must end the run; the test branches on that.
  std::vector<int> cells = {};
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class ReadCoverTest : public TempDirTest, public ::testing::WithParamInterface<CoverCase> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    state.nrows = 2;
    state.ncols = 3;
    Make_mat(run_.state, run_.log);
    run_.log.Open("log.fil", ".");
  }
};

TEST_P(ReadCoverTest, LoadsMapAndLogsShares) {
  const CoverCase& c = GetParam();
  state.n_cover = c.n_cover;
  state.output_switch = c.output_switch;
  state.year = c.year;
  Write_file(c.file, c.content);
  const int status = Exit_status_of([&] { Read_cover(run_); });
  // Closed before the file is read back, so that the comparison sees the complete log.
  run_.log.Close();
  EXPECT_EQ(Read_file("log.fil"), c.log);
  if (c.cells.empty()) {
    EXPECT_EQ(status, EXIT_FATAL);
    return;
  }
  // Here -1 means that the step returned without ending the run.
  EXPECT_EQ(status, -1);
  EXPECT_EQ(std::vector<float>(state.fraction, state.fraction + c.n_cover), c.fractions);
  std::vector<int> cells;
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 3; ++col) cells.push_back(state.cover_map[r][col]);
  EXPECT_EQ(cells, c.cells);
}

// Shares are taken over the cells that hold a type number, 0 to n_cover - 1. In the first case
// -9999 drops out and three of the remaining 5 cells hold type 1, so its share is 3/5 = 0.6. In
// the second the empty line counts as one of the six header lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCoverTest,
    ::testing::Values(
        CoverCase{"SharesAmongTypeCells",
                  4,
                  0,
                  1,
                  "cov_all.0",
                  "0 1 1\n-9999 2 1\n",
                  "\nfraction occupied by land use type 0: 0.200000\n"
                  "fraction occupied by land use type 1: 0.600000\n"
                  "fraction occupied by land use type 2: 0.200000\n"
                  "fraction occupied by land use type 3: 0.000000\n",
                  {0.2f, 0.6f, 0.2f, 9.0f},
                  {0, 1, 1, -9999, 2, 1}},
        CoverCase{"HeaderSkippedWhateverItHolds",
                  2,
                  1,
                  5,
                  "cov_all.4",
                  "ncols 99\nnrows 1\n\nx y z\n1,5\nanything\n 1 1\t1\n1 1 0 ",
                  "\nfraction occupied by land use type 0: 0.166667\n"
                  "fraction occupied by land use type 1: 0.833333\n",
                  {1.0f / 6.0f, 5.0f / 6.0f},
                  {1, 1, 1, 1, 1, 0}},
        CoverCase{"NoCellHoldsATypeNumber",
                  2,
                  0,
                  1,
                  "cov_all.0",
                  "-9999 7 -1 2 -9999 5",
                  "\nfraction occupied by land use type 0: 0.000000\n"
                  "fraction occupied by land use type 1: 0.000000\n",
                  {9.0f, 9.0f},
                  {-9999, 7, -1, 2, -9999, 5}},
        CoverCase{"MissingMap", 2, 0, 3, "cov_all.1", "0 0 0 0 0 0", "\n cov_all.2 not found \n"},
        CoverCase{"HeaderWithoutOutputSwitch", 2, 0, 1, "cov_all.0", "ncols 3\nnrows 2\n",
                  "\n ERROR in cov_all.0: value 1 \"ncols\" is not an integer -- Exit\n"},
        CoverCase{"ShortMap", 2, 0, 1, "cov_all.0", "0 1 1\n0 1\n",
                  "\n ERROR in cov_all.0: value 6 is missing -- Exit\n"},
        CoverCase{"ShortHeader", 2, 1, 1, "cov_all.0", "ncols 3\nnrows 2\n",
                  "\n ERROR in cov_all.0: header has fewer than six lines -- Exit\n"}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tervano::testing
