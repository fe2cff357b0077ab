#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/input.h"
#include "reader_fixture.h"

namespace tervano::testing {
namespace {

const std::string kHeader =
    "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n";
const std::string kClearLine = "\r" + std::string(77, ' ') + "\r";

class FactorsTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    state.nrows = 2;
    state.ncols = 3;
  }

  // The six cells of a slot, row by row.
  static std::vector<float> Cells(int slot) {
    std::vector<float> cells;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) cells.push_back(state.grids[slot][r][c]);
    return cells;
  }
};

TEST_F(FactorsTest, EveryFactorFillsItsSlotBehindTheHeader) {
  state.n_total_factors = 2;
  state.output_switch = 1;
  Write_file("sc1gr0.fil", kHeader + "1 2 3\n4 5 6\n");
  Write_file("sc1gr1.fil", kHeader + " 0.5\n -1.25\n 7\n 8\n 9\n -9999\n");
  ::testing::internal::CaptureStdout();
  Read_factors();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\r loading" + kClearLine);
  EXPECT_EQ(Cells(0), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Cells(1), (std::vector<float>{0.5f, -1.25f, 7, 8, 9, -9999}));
  EXPECT_EQ(Cells(2), (std::vector<float>(6, 0.0f)));
  EXPECT_EQ(Log_text(), "");
}

TEST_F(FactorsTest, YearFileBecomesTheStandingFileEveryYear) {
  state.n_total_factors = 4;
  state.n_changing = 1;
  state.changing_drivers[0] = 3;
  state.output_switch = 1;
  Write_file("sc1gr3.fil", kHeader + "0 0 0 0 0 0\n");
  for (int year = 1; year <= 4; ++year) {
    // Odd spacing and a trailing blank line: the copy keeps every byte.
    const std::string v = std::to_string(year);
    Write_file("sc1gr3." + v, kHeader + v + "\t1 2\n 3 4  5.5\n\n");
  }
  for (int year = 1; year <= 4; ++year) {
    state.year = year;
    Update_drivers();
    EXPECT_EQ(Read_file("sc1gr3.fil"), Read_file("sc1gr3." + std::to_string(year)));
    EXPECT_EQ(Cells(3), (std::vector<float>{float(year), 1, 2, 3, 4, 5.5f}));
  }
  EXPECT_EQ(Cells(2), (std::vector<float>(6, 0.0f)));
  EXPECT_EQ(Log_text(), "");
}

TEST_F(FactorsTest, MissingYearFileEndsTheRunAndLeavesTheStandingFile) {
  state.n_total_factors = 1;
  state.n_changing = 1;
  Write_file("sc1gr0.fil", "9 9 9 9 9 9\n");
  Write_file("sc1gr0.1", "1 1 1 1 1 1\n");
  state.year = 1;
  Update_drivers();
  state.year = 2;
  EXPECT_EQ(Log_of_fatal([] { Update_drivers(); }), "\n\n\n\n NO NEW FILE sc1gr0.2 \n\n");
  EXPECT_EQ(Read_file("sc1gr0.fil"), "1 1 1 1 1 1\n");
}

// A standing file on a full device: the copy fails on writing (a large
// file) or on closing (a small one, still in the buffer).
class FullDeviceTest : public FactorsTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FullDeviceTest, FailedCopyOntoTheStandingFileEndsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  state.n_total_factors = 1;
  state.n_changing = 1;
  state.year = 1;
  std::filesystem::create_symlink("/dev/full", "sc1gr0.fil");
  Write_file("sc1gr0.1", std::string(GetParam(), ' ') + "1 2 3 4 5 6\n");
  EXPECT_EQ(Log_of_fatal([] { Update_drivers(); }), "\n\n\n\n\n ERROR: sc1gr0.fil \n\n\n\n\n");
}

INSTANTIATE_TEST_SUITE_P(WriteAndClose, FullDeviceTest, ::testing::Values(0, 200000));

struct LocspecCase {
  int neigh_switch;
  int first_slot;  // slot of type 0's addition, with 3 factors and 2 types
};

class LocspecSlotTest : public FactorsTest, public ::testing::WithParamInterface<LocspecCase> {};

TEST_P(LocspecSlotTest, AdditionsLieBehindTheNeighbourhoodGridsWhenThoseAreOn) {
  const LocspecCase c = GetParam();
  state.n_total_factors = 3;
  state.n_cover = 2;
  state.locspec_switch = 1;
  state.neigh_switch = c.neigh_switch;
  Write_file("locspec0.fil", "1 2 3 4 5 6");
  Write_file("locspec1.fil", "-1 -2 -3 -4 -5 -6");
  ::testing::internal::CaptureStdout();
  Read_locspec();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\r loading location specific additions" + kClearLine);
  for (int slot = 0; slot < MAX_SLOTS; ++slot) {
    std::vector<float> expected(6, 0.0f);
    if (slot == c.first_slot) expected = {1, 2, 3, 4, 5, 6};
    if (slot == c.first_slot + 1) expected = {-1, -2, -3, -4, -5, -6};
    EXPECT_EQ(Cells(slot), expected) << "slot " << slot;
  }
}

INSTANTIATE_TEST_SUITE_P(NeighbourhoodOffAndOn, LocspecSlotTest,
                         ::testing::Values(LocspecCase{0, 3}, LocspecCase{1, 5},
                                           LocspecCase{2, 5}));

}  // namespace
}  // namespace tervano::testing
