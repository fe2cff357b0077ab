// The memory of a part of a run in parts: the bytes of its held rows and
// the number of parts a study area needs, against worked examples; every
// part ends with the message of a part whose rows do not fit.
#include "state/held_rows_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/row_split.h"
#include "recording_events.h"
#include "run/log.h"
#include "run/run_error.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

// Ten grids of 100 columns and 8 types: a row's grids hold 4000 bytes, the
// pass 45 an open cell and 5 another cell.
constexpr int COLUMNS = 100;
constexpr RowCosts COSTS{10, COLUMNS, 8};

struct NeedCase {
  std::string name;
  std::vector<long long> allocatable_by_row;
  int halo;
  long long can_have;
  PartsNeeded needed;
};

std::vector<long long> Rows(int count, long long open) {
  return std::vector<long long>(count, open);
}

// Rows whose open cells all lie in the first row, COLUMNS of them.
std::vector<long long> Clumped(int count) {
  std::vector<long long> rows(count, 0);
  rows[0] = COLUMNS;
  return rows;
}

// The parts by hand: a part of r held rows and o open cells needs
// 4000 r + 45 o + 5 (100 r - o) bytes. Ten full rows: 1 part 85000 bytes; 2 parts of 5
// rows 42500; 3 parts of 4, 3 and 3 rows 34000; 4 parts of 3, 2, 3 and 2
// rows 25500; 5 to 9 parts leave a part 2 rows, 17000; 10 parts of a row
// 8500. With 2 rows of halo: 2 parts of 7 held rows 50500; 3 parts hold
// 6, 7 and 5 rows with 400, 300 and 300 open cells, 42000 the largest; 10
// parts hold up to 5 rows around 1 own, 24500. Five empty rows, then five
// full ones: 2 parts of 8 rows (300 open) and 2 rows, 48000; 3 parts of 7
// rows (200 open), 2 and 1, 39500.
const NeedCase NEED_CASES[] = {
    {"OnePartFits", Rows(10, 100), 0, 85000, {1, true}},
    {"AByteLessNeedsTwo", Rows(10, 100), 0, 84999, {2, true}},
    {"TwoParts", Rows(10, 100), 0, 42500, {2, true}},
    {"ThreeParts", Rows(10, 100), 0, 42499, {3, true}},
    {"FourParts", Rows(10, 100), 0, 33999, {4, true}},
    {"FiveParts", Rows(10, 100), 0, 17000, {5, true}},
    {"ARowEach", Rows(10, 100), 0, 16999, {10, true}},
    {"NotEvenARowEach", Rows(10, 100), 0, 8499, {0, false}},
    {"HaloOfTwoParts", Rows(10, 100), 2, 50500, {2, true}},
    {"HaloOfThreeParts", Rows(10, 100), 2, 50499, {3, true}},
    {"HaloOfARowEach", Rows(10, 100), 2, 24500, {10, true}},
    {"HaloTooWideForAnyParts", Rows(10, 100), 2, 24499, {0, false}},
    {"EmptyRowsGoToTheFirstPart", {0, 0, 0, 0, 0, 100, 100, 100, 100, 100}, 0, 48000, {2, true}},
    {"EmptyRowsNeedAThirdPart", {0, 0, 0, 0, 0, 100, 100, 100, 100, 100}, 0, 47999, {3, true}},
    // The last part holds every row after the first: 44995500 bytes, for
    // any number of parts. The fewest to try are 46 (the whole's 45004000
    // bytes over 1000000).
    {"SearchEndsAfterTheNumbersTried", Clumped(10000), 0, 1000000, {46 + PARTS_TRIED - 1, false}},
};

class FewestParts : public ::testing::TestWithParam<NeedCase> {};

TEST_P(FewestParts, IsTheFewestWhoseLargestPartFits) {
  const NeedCase& c = GetParam();
  const PartsNeeded needed = Parts_needed(c.allocatable_by_row, c.halo, COSTS, c.can_have);
  EXPECT_EQ(needed.parts, c.needed.parts);
  EXPECT_EQ(needed.found, c.needed.found);
}

INSTANTIATE_TEST_SUITE_P(WorkedCases, FewestParts, ::testing::ValuesIn(NEED_CASES),
                         [](const auto& info) { return info.param.name; });

TEST(HeldRowsMemory, BytesOfRowsCountInSixtyFourBits) {
  // 22 grids of 40000 x 40000 cells and every cell open: past 2^31 many
  // times over.
  const HeldRows rows{0, 40000, 0, 40000, true};
  EXPECT_EQ(Bytes_of_rows({22, 40000, 64}, rows, 1600000000LL),
            22LL * 1600000000LL * 4 + 269LL * 1600000000LL);
}

// The grids Make_mat makes are the grids the check counts: the location
// factors, a neighbourhood and a location-specific grid per type, a
// probability and an allocation grid per type, and three maps.
TEST_F(TempDirTest, GridsOfRunAreTheGridsMakeMatMakes) {
  state.nrows = 3;
  state.ncols = 4;
  state.n_cover = 4;
  state.n_total_factors = 3;
  state.neigh_switch = 1;
  state.locspec_switch = 1;
  Make_mat(state, run_.log);
  long long made = 3;  // the cover, region and age maps
  for (const auto* grids : {&state.grids, &state.prob_map})
    for (const RealGrid& grid : *grids) made += grid.allocated() ? 1 : 0;
  for (const IntGrid& grid : state.alloc_map) made += grid.allocated() ? 1 : 0;
  EXPECT_EQ(made, 3 + 4 + 4 + 2 * 4 + 3);
  EXPECT_EQ(Grids_of_run(state), made);
}

// Every part's message of the check of an area of by_row.size() rows of
// ncols cells (2 types, 1 factor) over `count` parts on threads; empty
// where the part's rows fit.
std::vector<std::string> Messages_of_parts(const std::vector<long long>& by_row, int ncols,
                                           int count) {
  ThreadParts parts(count);
  std::vector<std::string> messages(count);
  parts.Run_each([&](int p) {
    RunContext run;
    ModelState& state = run.state;
    state.nrows = static_cast<int>(by_row.size());
    state.ncols = ncols;
    state.n_cover = 2;
    state.n_total_factors = 1;
    state.parts = &parts.Of(p);
    state.allocatable_by_row = by_row;
    state.held = Held_rows_of_part(by_row, p, count, Halo_rows(state));
    try {
      Check_held_rows_fit(state, run.log);
    } catch (const RunError& error) {
      messages[p] = error.what();
    }
  });
  return messages;
}

// A study area of 20000 rows of 1000000 cells whose open cells all lie in
// its first row: the first of two parts holds that row alone, the second
// the others, which no machine holds, and which the split by open cells
// leaves in the last part however many there are. Every part ends with
// the second part's message; one process checks nothing.
TEST(HeldRowsMemory, APartWhoseRowsDoNotFitEndsEveryPart) {
  constexpr int ROWS = 20000, COLS = 1000000;
  std::vector<long long> by_row(ROWS, 0);
  by_row[0] = COLS;
  const std::vector<std::string> messages = Messages_of_parts(by_row, COLS, 2);
  // 1 + 2 + 2 + 3 grids, and the pass's 5 bytes a cell that is not open.
  const std::string expected = "rank 1's rows need " +
                               std::to_string(8LL * 19999 * COLS * 4 + 5LL * 19999 * COLS) +
                               " bytes for their grids and allocation pass, more than the ";
  EXPECT_TRUE(messages[0].starts_with(expected)) << messages[0];
  EXPECT_TRUE(messages[0].ends_with(" bytes this rank can have: this study area's rows do not fit "
                                    "on any number of ranks") ||
              messages[0].find(" bytes this rank can have: this study area needs more than ") !=
                  std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[1], messages[0]);

  RunContext alone;
  alone.state.nrows = ROWS;
  alone.state.ncols = COLS;
  alone.state.allocatable_by_row = by_row;
  alone.state.held = Every_row(alone.state);
  EXPECT_NO_THROW(Check_held_rows_fit(alone.state, alone.log));
}

// Over three parts of an area whose open cells are spread evenly, every
// part's rows are too many for any machine: every part ends with the first
// part's message, which names the ranks the area needs.
TEST(HeldRowsMemory, EveryPartTakesTheFirstPartsMessageWhenNoneFits) {
  constexpr int ROWS = 30000, COLS = 1000000;
  const std::vector<long long> by_row(ROWS, COLS);
  const std::vector<std::string> messages = Messages_of_parts(by_row, COLS, 3);
  // 8 grids and the pass of 2 types (21 bytes an open cell) over 10000 rows.
  const long long needs = 8LL * 10000 * COLS * 4 + 21LL * 10000 * COLS;
  EXPECT_TRUE(messages[0].starts_with("rank 0's rows need " + std::to_string(needs) +
                                      " bytes for their grids and allocation pass, more than the "))
      << messages[0];
  EXPECT_NE(messages[0].find(" bytes this rank can have: this study area needs "),
            std::string::npos)
      << messages[0];
  EXPECT_TRUE(messages[0].ends_with(" ranks")) << messages[0];
  EXPECT_EQ(messages[1], messages[0]);
  EXPECT_EQ(messages[2], messages[0]);
}

// Under an address-space limit of 256 MiB more than it has mapped, a
// process can have those 256 MiB, less what it maps meanwhile; a machine's
// memory is shared by the processes on it.
TEST(HeldRowsMemory, AProcessCanHaveWhatItsAddressSpaceLimitLeaves) {
#ifdef TERVANO_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to set";
#endif
  constexpr long long ROOM = 256LL << 20;
  const ChildEnd end = Run_in_child([] {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + ROOM);
    const rlimit address_space{limit, limit};
    if (setrlimit(RLIMIT_AS, &address_space) != 0) return 3;
    const long long can_have = Memory_this_process_can_have(1);
    if (can_have > ROOM || can_have < ROOM - (16LL << 20)) return 1;
    return Memory_this_process_can_have(4) <= can_have ? 0 : 2;
  });
  EXPECT_EQ(end.status, 0) << end.Describe()
                           << " (1: not the room left, 2: more for 4 processes, 3: no limit)";
}

}  // namespace
}  // namespace tervano::testing
