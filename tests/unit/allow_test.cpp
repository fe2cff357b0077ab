/*
 * Feeds small allow.txt files to Read_allow and checks the stored matrix, its echo in the log and
 * the fatal message for a mask entry that points at no grid. Sizes and switches are set in the
 * state before the call, because they decide how many entries are read and which slots exist.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/input.h"
#include "reader_fixture.h"

namespace tervano::testing {
namespace {

using AllowTest = ReaderTest;

TEST_F(AllowTest, MatrixIsStoredAndEchoedRowByRow) {
  state.n_cover = 3;
  // Gives slots 0 to 5, so that the entry 5 names the last of them and passes the mask check.
  state.n_total_factors = 6;
  // A fourth row is never read.
  Write_file("allow.txt", "1 1 0\n0 1 5\n110 0 1\n7 7 7\n");
  Read_allow(run_);
  EXPECT_EQ(Log_text(), "\n allowed changes matrix\n1 1 0 \n0 1 5 \n110 0 1 \n");
  EXPECT_EQ(state.allow[1][2], 5);
  EXPECT_EQ(state.allow[2][0], 110);
  EXPECT_EQ(state.allow[2][2], 1);
  // Column 3 lies outside the three types and stays 0, so nothing of the fourth row has spilled
  // over.
  EXPECT_EQ(state.allow[0][3], 0);
}

// With 4 factors and 3 cover types: which mask entries name a map.
struct MaskCase {
  const char* name;
  int neigh_switch;
  int locspec_switch;
  int entry;
  bool names_a_map;
};

// Each case puts one entry into a matrix of ones, so that entry alone decides the outcome.
class AllowMaskTest : public AllowTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(AllowMaskTest, MaskEntryMustNameAFilledSlot) {
  const MaskCase c = GetParam();
  state.n_cover = 3;
  state.n_total_factors = 4;
  state.neigh_switch = c.neigh_switch;
  state.locspec_switch = c.locspec_switch;
  // The entry sits at row 1, column 2, counted from 0, with five valid ones before it.
  Write_file("allow.txt", "1 1 1\n1 1 " + std::to_string(c.entry) + "\n1 1 1\n");
  if (c.names_a_map) {
    Read_allow(run_);
    EXPECT_EQ(state.allow[1][2], c.entry);
  } else {
    // The log stops after "1 1 " because an entry is checked before it is echoed; the ones already
    // accepted stay in the log.
    EXPECT_EQ(Log_of_fatal([&] { Read_allow(run_); }),
              "\n allowed changes matrix\n1 1 1 \n1 1 \n ERROR in allow.txt: entry " +
                  std::to_string(c.entry) + " (row 1, column 2) names no map -- Exit\n");
  }
}

// Four factors fill slots 0 to 3. With neigh_switch 1 or locspec_switch 1 three more follow, one
// per cover type, so 6 is the last slot and 7 is past the end. With both, 4 to 6 and 7 to 9 are
// filled and 10 is not. Entries up to 99 are taken as slots; 100 and above, and negative ones, are
// not checked against them.
INSTANTIATE_TEST_SUITE_P(Slots, AllowMaskTest,
                         ::testing::Values(MaskCase{"LastFactor", 0, 0, 3, true},
                                           MaskCase{"PastTheFactors", 0, 0, 4, false},
                                           MaskCase{"NeighbourhoodGrid", 1, 0, 6, true},
                                           MaskCase{"PastTheNeighbourhoodGrids", 1, 0, 7, false},
                                           MaskCase{"LocspecRightBehindFactors", 0, 1, 6, true},
                                           MaskCase{"PastTheLocspecGrids", 0, 1, 7, false},
                                           MaskCase{"LocspecBehindNeighbourhood", 1, 1, 9, true},
                                           MaskCase{"PastBothKinds", 1, 1, 10, false},
                                           MaskCase{"InfluenceMapsOnly", 2, 0, 5, true},
                                           MaskCase{"Largest", 1, 1, 99, false},
                                           MaskCase{"PlainAllowed", 0, 0, 100, true},
                                           MaskCase{"AgeBound", 0, 0, 101, true},
                                           MaskCase{"NegativeAllowed", 0, 0, -99, true}),
                         [](const ::testing::TestParamInfo<MaskCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace tervano::testing
