// The maps of a run whose rows are split over parts: the first part writes
// each file, its rows and then every other part's in part order, with the
// bytes one process writes; a map that cannot be written ends every part
// with the message of one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/cell_parts.h"
#include "folder_files.h"
#include "output/output.h"
#include "recording_events.h"
#include "run/log.h"
#include "run/run_error.h"
#include "state/state.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

constexpr int TYPES = 3;

// A study area and how its rows are shared: part p owns rows
// [bounds[p], bounds[p + 1]) and holds `halo` rows more on either side.
struct Case {
  int nrows, ncols;
  std::vector<int> bounds;
  int halo;
  bool header;
  int threads;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.nrows << " x " << c.ncols << ", rows from";
  for (const int bound : c.bounds) *out << " " << bound;
  *out << ", halo " << c.halo << (c.header ? ", header" : "") << ", " << c.threads << " threads";
}

// A value of the study area's cell (row, column) that depends on nothing
// else, so that every part fills its held rows as one process fills all.
std::uint32_t Noise(long long cell, int which) {
  std::uint64_t x = static_cast<std::uint64_t>(cell) * 16 + which + 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return static_cast<std::uint32_t>(x ^ (x >> 31));
}

// The record of a year with the maps' parameters and grids of the held
// rows (every row when they are not split); each value a function of its
// study cell.
void Set_up(ModelState& state, const Case& c, const HeldRows& held) {
  state.n_cover = TYPES;
  // The codes index the type's maps: an order of their own.
  for (int k = 0; k < TYPES; ++k) state.cover_codes[k] = (k + 2) % TYPES;
  state.n_total_factors = 1;
  state.xll = 10.5;
  state.yll = -3;
  state.gridsize = 25;
  state.output_switch = c.header ? 1 : 0;
  state.year = 3;
  state.neigh_switch = 2;  // the influence maps too
  state.threads = c.threads;
  state.ncols = c.ncols;
  state.nrows = c.nrows;
  state.held = held;
  RunLog quiet;
  Make_mat(state, quiet);
  const int first = state.held.first;
  for (int i = 0; i < state.held.Count(); ++i)
    for (int col = 0; col < c.ncols; ++col) {
      const long long cell = static_cast<long long>(first + i) * c.ncols + col;
      state.region_map[i][col] = Noise(cell, 0) % 9 == 0 ? NODATA : 0;
      const std::uint32_t type = Noise(cell, 1) % (TYPES + 1);  // TYPES: none
      if (type < TYPES) state.alloc_map[state.cover_codes[type]][i][col] = 1;
      state.age_map[i][col] = static_cast<int>(Noise(cell, 2) % 60) - 5;
      for (int k = 0; k < TYPES; ++k) {
        state.prob_map[state.cover_codes[k]][i][col] =
            static_cast<float>(Noise(cell, 3 + k)) / 4294967296.0f;
        state.grids[Neighbourhood_slot(state, k)][i][col] =
            static_cast<float>(Noise(cell, 6 + k) % 100000) / 7.0f - 50.0f;
      }
    }
}

// The maps of the year as the record's modes have them: the land-cover
// map, then the probability maps, each with the ages and the influences.
void Write_both_modes(RunContext& run) {
  run.state.prob_only = 0;
  Write_maps(run);
  run.state.prob_only = 1;
  Write_maps(run);
}

// What each part met.
struct PartEnd {
  std::vector<std::string> events;
  int status = NOT_ENDED;
  std::string log;
};

class MapsInParts : public TempDirTest {
 protected:
  // The maps of one process in `folder`; its events, or the end of a
  // failed write with its log.
  PartEnd Write_as_one_process(const Case& c, const std::string& folder) {
    RecordingEvents events;
    RunContext run{events, {"", folder, folder}};
    Set_up(run.state, c, {});
    return End_of(run, events, "one.log");
  }

  // The maps of every part, part 0's in `folder`, every other part's
  // output folder "scratch<p>".
  std::vector<PartEnd> Write_in_parts(const Case& c, const std::string& folder) {
    const int count = static_cast<int>(c.bounds.size()) - 1;
    ThreadParts parts(count);
    std::vector<PartEnd> ends(count);
    parts.Run_each([&](int p) {
      const std::string output = p == 0 ? folder : "scratch" + std::to_string(p);
      if (p > 0) fs::create_directory(output);
      RecordingEvents events;
      RunContext run{events, {"", output, folder}};
      const int first = std::max(0, c.bounds[p] - c.halo);
      const int end = std::min(c.nrows, c.bounds[p + 1] + c.halo);
      Set_up(run.state, c, {first, end, c.bounds[p], c.bounds[p + 1], true});
      run.state.parts = &parts.Of(p);
      ends[p] = End_of(run, events, "part" + std::to_string(p) + ".log");
    });
    return ends;
  }

 private:
  static PartEnd End_of(RunContext& run, RecordingEvents& events, const std::string& log) {
    run.log.Open(log, ".");
    PartEnd end;
    end.status = Exit_status_of([&] { Write_both_modes(run); });
    run.log.Close();
    end.events = events.calls;
    end.log = Read_file(log);
    return end;
  }
};

class MapsInPartsCases : public MapsInParts, public ::testing::WithParamInterface<Case> {};

TEST_P(MapsInPartsCases, TheFirstPartWritesTheBytesOfOneProcess) {
  const Case& c = GetParam();
  fs::create_directory("one");
  fs::create_directory("parts");
  const PartEnd one = Write_as_one_process(c, "one");
  ASSERT_EQ(one.status, NOT_ENDED) << one.log;
  const std::vector<PartEnd> ends = Write_in_parts(c, "parts");
  Expect_same_files("one", "parts");
  EXPECT_EQ(Folder_files("parts").size(), 2u + 2 * TYPES);
  for (std::size_t p = 0; p < ends.size(); ++p) {
    EXPECT_EQ(ends[p].status, NOT_ENDED) << p << ": " << ends[p].log;
    // Every part tells of the files the first part wrote, as one process.
    EXPECT_EQ(ends[p].events, one.events) << p;
    if (p > 0) {
      EXPECT_TRUE(Folder_files("scratch" + std::to_string(p)).empty()) << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Splits, MapsInPartsCases,
    ::testing::Values(
        // One part, and two parts of a small area, with and without the header.
        Case{7, 5, {0, 7}, 2, true, 1}, Case{7, 5, {0, 3, 7}, 2, false, 1},
        // A part that owns no rows: in the middle, the first, the last.
        Case{7, 5, {0, 2, 2, 7}, 2, true, 1}, Case{7, 5, {0, 0, 4, 7}, 1, true, 2},
        Case{7, 5, {0, 4, 7, 7}, 3, false, 1},
        // Rows formatted in bands on two threads: rounds with a band to
        // spare, parts whose bands cut rows apart from one process's.
        Case{300, 500, {0, 90, 230, 300}, 24, true, 2}, Case{300, 500, {0, 151, 300}, 24, false, 1},
        Case{300, 500, {0, 0, 300}, 24, true, 2}));

// A map that the first part cannot write (its folder missing, or a folder
// at the map's name) ends every part after the same files, with the message
// that one process ends with.
TEST_F(MapsInParts, AMapTheFirstPartCannotWriteEndsEveryPartAlike) {
  struct Blocked {
    std::string folder;   // part 0's output folder
    std::string blocked;  // a folder made at this map's name; none when empty
  };
  const Case c{300, 500, {0, 100, 100, 300}, 24, true, 2};
  const Blocked cases[] = {
      {"missing/out", ""}, {"a", "cov_all.3"}, {"b", "age.3"}, {"c", "infl_1.2"}};
  for (const Blocked& b : cases) {
    SCOPED_TRACE(b.folder + " " + b.blocked);
    const std::string one_folder = "one_" + b.folder.substr(0, 1);
    if (!b.blocked.empty()) {
      fs::create_directories(fs::path(b.folder) / b.blocked);
      fs::create_directories(fs::path(one_folder) / b.blocked);
    }
    const PartEnd one = Write_as_one_process(c, b.blocked.empty() ? b.folder : one_folder);
    ASSERT_EQ(one.status, EXIT_FATAL);
    EXPECT_EQ(one.log,
              "\n not able to write file " + (b.blocked.empty() ? "cov_all.3" : b.blocked) +
                  (b.blocked.empty() ? ": No such file or directory\n" : ": Is a directory\n"));
    const std::vector<PartEnd> ends = Write_in_parts(c, b.folder);
    for (const PartEnd& end : ends) {
      EXPECT_EQ(end.status, EXIT_FATAL);
      EXPECT_EQ(end.log, one.log);
    }
    if (!b.blocked.empty()) Expect_same_files(one_folder, b.folder);
  }
}

}  // namespace
}  // namespace tervano::testing
