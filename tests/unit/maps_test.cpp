#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/parallel.h"
#include "output/output.h"
#include "recording_events.h"
#include "run/log.h"
#include "scratch_dir.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

// A 2 x 3 map of the cover codes 0, 1, 2 with a no-data cell at row 0,
// column 1 and the other cells allocated to 2, 0, 1, 1, 0.
class MapsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    state.nrows = 2;
    state.ncols = 3;
    state.n_cover = 3;
    for (int k = 0; k < 3; ++k) state.cover_codes[k] = k;
    state.n_total_factors = 2;
    state.xll = 1.5f;
    state.yll = -2;
    state.cellsize = 4;
    state.gridsize = 20;
    state.year = 1;
    // Grids with the neighbourhood slots, which the influence maps show.
    state.neigh_switch = 1;
    Make_mat(run_.state, run_.log);
    state.neigh_switch = 0;
    state.region_map[0][1] = -9999;
    const int allocated[] = {2, -1, 0, 1, 1, 0};
    for (int i = 0; i < 6; ++i)
      if (allocated[i] >= 0) state.alloc_map[allocated[i]][i / 3][i % 3] = 1;
  }

  // Runs Write_maps expecting a fatal error; returns the log.
  std::string Fail() {
    run_.log.Open("log.fil", ".");
    EXPECT_EQ(Exit_status_of([&] { Write_maps(run_); }), 1);
    return Read_file("log.fil");
  }

  std::vector<std::string> Files_written() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().filename() != "log.fil") names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(MapsTest, LandCoverMapHoldsOneValuePerCell) {
  { Write_maps(run_); }
  EXPECT_EQ(events_.calls, (std::vector<std::string>{"progress   ...writing files",
                                                     "maps_written 1 cov_all.1 age.1"}));
  EXPECT_EQ(Read_file("cov_all.1"), "2\n -9999\n 0\n 1\n 1\n 0\n ");
  EXPECT_EQ(Read_file("age.1"), "0\n 0\n 0\n 0\n 0\n 0\n ");

  // A cell of a region that holds no allocated type gets -9999 too.
  state.alloc_map[1][1][1] = 0;
  state.year = 2;
  Write_maps(run_);
  EXPECT_EQ(Read_file("cov_all.2"), "2\n -9999\n 0\n 1\n -9999\n 0\n ");
}

TEST_F(MapsTest, ValueFormatsOfProbabilityAgeAndInfluenceMaps) {
  state.prob_only = 1;
  state.neigh_switch = 2;
  const float values[] = {0.5f, 1.2f, -9999, 0, 1234.56789f, 0.0000004f};
  for (int i = 0; i < 6; ++i) {
    state.prob_map[1][i / 3][i % 3] = values[i];
    state.grids[2 + 1][i / 3][i % 3] = values[i];
    state.age_map[i / 3][i % 3] = i == 2 ? -9999 : i * 7;
  }
  Write_maps(run_);
  EXPECT_EQ(
      Read_file("prob1_1.1"),
      "   0.500000\n    1.200000\n -9999.000000\n    0.000000\n 1234.567871\n    0.000000\n ");
  EXPECT_EQ(Read_file("infl_1.0"), "  0.50\n   1.20\n -9999.00\n   0.00\n 1234.57\n   0.00\n ");
  EXPECT_EQ(Read_file("age.1"), "0\n 7\n -9999\n 21\n 28\n 35\n ");
}

TEST_F(MapsTest, HeaderOnlyWhenOutputSwitchIsPositive) {
  const std::string header =
      "ncols    3\nnrows    2\nxllcorner  1.500000\nyllcorner  -2.000000\n"
      "cellsize   20.000000\nNODATA_value   -9999\n";
  const std::string body = "0\n 0\n 0\n 0\n 0\n 0\n ";
  for (int output_switch : {-1, 0, 1, 2}) {
    state.output_switch = output_switch;
    state.prob_only = 1;
    state.neigh_switch = 3;
    Write_maps(run_);
    const std::string expected_header = output_switch > 0 ? header : "";
    EXPECT_EQ(Read_file("age.1"), expected_header + body) << output_switch;
    EXPECT_EQ(Read_file("prob1_2.1").substr(0, expected_header.size()), expected_header);
    EXPECT_EQ(Read_file("infl_0.0").substr(0, expected_header.size()), expected_header);
    state.prob_only = 0;
    Write_maps(run_);
    EXPECT_EQ(Read_file("cov_all.1"), expected_header + "2\n -9999\n 0\n 1\n 1\n 0\n ");
  }
}

// Each mode writes its files in a fixed order: a file that cannot be written
// ends the run with its map's message after the files before it.
TEST_F(MapsTest, FilesAreWrittenInOrderAndAFailedOpenEndsTheRun) {
  struct Case {
    int prob_only, neigh_switch, year;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {0, 0, 1, {"cov_all.1", "age.1"}},
      {1, 0, 1, {"prob1_0.1", "prob1_1.1", "prob1_2.1", "age.1"}},
      {0, 2, 1, {"cov_all.1", "age.1", "infl_0.0", "infl_1.0", "infl_2.0"}},
      {1,
       2,
       1,
       {"prob1_0.1", "prob1_1.1", "prob1_2.1", "age.1", "infl_0.0", "infl_1.0", "infl_2.0"}},
      {0, 3, 4, {"cov_all.4", "age.4", "infl_0.3", "infl_1.3", "infl_2.3"}},
      {0, 1, 2, {"cov_all.2", "age.2"}},
  };
  for (const auto& c : cases) {
    for (const auto& name : Files_written()) fs::remove(name);
    state.prob_only = c.prob_only;
    state.neigh_switch = c.neigh_switch;
    state.year = c.year;
    Write_maps(run_);
    std::vector<std::string> sorted = c.files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Files_written(), sorted);

    for (std::size_t blocked = 0; blocked < c.files.size(); ++blocked) {
      for (const auto& name : c.files) fs::remove(name);
      fs::create_directory(c.files[blocked]);
      const std::string& name = c.files[blocked];
      EXPECT_EQ(Fail(), "\n not able to write file " + name + ": Is a directory\n") << name;
      for (std::size_t i = 0; i < c.files.size(); ++i)
        EXPECT_EQ(fs::is_regular_file(c.files[i]), i < blocked) << name << " " << c.files[i];
      EXPECT_EQ(Files_written().size(), blocked + 1) << name << ": a new file left behind";
      fs::remove(name);
      fs::remove("log.fil");
    }
  }
}

// A full disk, as a limit on a file's size: the run ends naming the map
// and the system's reason, the map of the same name stays as it was and no
// new file is left behind.
TEST_F(MapsTest, AFailedWriteEndsTheRunAndLeavesTheOldMap) {
  state.output_switch = 1;  // the maps' header makes them larger than the limit
  Write_file("cov_all.1", "old map\n");
  const ChildEnd end = Run_step_in_child(
      [&] {
        run_.log.Open("log.fil", ".");
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        Write_maps(run_);
      },
      run_.log);
  EXPECT_EQ(end.status, 1) << end.Describe();
  EXPECT_EQ(Read_file("log.fil"), "\n not able to write file cov_all.1: File too large\n");
  EXPECT_EQ(Read_file("cov_all.1"), "old map\n");
  EXPECT_EQ(Files_written(), std::vector<std::string>{"cov_all.1"});
}

// A link or a FIFO at a map's name gives way to the map: nothing outside
// the run directory changes, and nothing waits for a reader.
TEST_F(MapsTest, ALinkOrAFifoAtAMapsNameIsReplacedByTheMap) {
  fs::create_directory("outside");
  Write_file("outside/kept", "kept\n");
  ASSERT_EQ(mkfifo("cov_all.1", 0644), 0);
  fs::create_symlink("outside/missing", "age.1");
  fs::create_symlink("outside/kept", "cov_all.2");
  fs::create_symlink("/dev/full", "age.2");
  const ChildEnd end = Run_step_in_child(
      [&] {
        Write_maps(run_);
        state.year = 2;
        Write_maps(run_);
      },
      run_.log, 10);
  ASSERT_EQ(end.status, 0) << end.Describe();
  const std::string cover = "2\n -9999\n 0\n 1\n 1\n 0\n ";
  const std::string ages = "0\n 0\n 0\n 0\n 0\n 0\n ";
  for (const char* name : {"cov_all.1", "age.1", "cov_all.2", "age.2"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << name;
    EXPECT_EQ(Read_file(name), name[0] == 'c' ? cover : ages) << name;
  }
  EXPECT_EQ(Read_file("outside/kept"), "kept\n");
  EXPECT_FALSE(fs::exists("outside/missing"));
}

// A map large enough to be formatted in bands: 2 threads take two rounds
// of bands, 4 threads leave a band of the round empty.
TEST(LargeMapsTest, EveryThreadCountWritesTheSameBytes) {
  std::map<std::string, std::string> first;
  for (const int threads : {1, 2, 4}) {
    ScratchDir dir;
    RecordingEvents events;
    RunContext run{events};
    ModelState& state = run.state;
    state.nrows = 300;
    state.ncols = 500;
    state.n_cover = 2;
    for (int k = 0; k < 2; ++k) state.cover_codes[k] = k;
    state.n_total_factors = 1;
    state.output_switch = 1;
    state.year = 1;
    state.neigh_switch = 2;  // the influence maps too
    Make_mat(state, run.log);
    std::mt19937 random(3);
    for (int r = 0; r < state.nrows; ++r)
      for (int c = 0; c < state.ncols; ++c) {
        state.region_map[r][c] = random() % 10 == 0 ? NODATA : 0;
        state.alloc_map[random() % 2][r][c] = 1;
        state.age_map[r][c] = static_cast<int>(random() % 40);
        for (int k = 0; k < 2; ++k)
          state.grids[Neighbourhood_slot(state, k)][r][c] = std::ldexp(float(random()), -31);
      }
    state.threads = threads;
    Write_maps(run);
    state.prob_only = 1;  // the probability maps, in place of the land-cover map
    Write_maps(run);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator("."))
      files[entry.path().filename()] = Read_file(entry.path());
    EXPECT_EQ(files.size(), 6u);
    if (threads == 1)
      first = files;
    else
      EXPECT_TRUE(files == first) << threads << " threads";
  }
}

// A band whose text cannot grow on a helper thread ends the run as a
// shortage on one thread does, not the process: the bands' text is the one
// memory the maps take while being formatted.
TEST(LargeMapsTest, MemoryShortInABandIsThrownToTheRun) {
#ifdef TERVANO_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to set";
#endif
  ScratchDir dir;
  const ChildEnd end = Run_in_child([] {
    RecordingEvents events;
    RunContext run{events};
    ModelState& state = run.state;
    state.nrows = 300;
    state.ncols = 500;
    state.n_cover = 1;
    state.cover_codes[0] = 0;
    state.n_total_factors = 1;
    state.year = 1;
    Make_mat(state, run.log);
    state.threads = 2;
    if (!Helpers_of(state).Start(1)) return 3;
    // Room for the file's own chunk, not for a band's text: the memory
    // under the limit is taken up, whatever the tests before left free in
    // the heap, and two blocks of it given back.
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    if (pages == 0) return 4;
    std::vector<void*> blocks;
    blocks.reserve(1 << 16);
    Limit_memory(static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (1 << 20));
    constexpr std::size_t BLOCK = 64 << 10;
    while (blocks.size() < blocks.capacity()) {
      void* block = std::malloc(BLOCK);
      if (block == nullptr) break;
      blocks.push_back(block);
    }
    if (blocks.size() < 2 || blocks.size() == blocks.capacity()) return 5;
    for (int i = 0; i < 2; ++i) {
      std::free(blocks.back());
      blocks.pop_back();
    }
    try {
      Write_maps(run);
    } catch (const std::bad_alloc&) {
      return 7;
    }
    return 0;
  });
  EXPECT_EQ(end.status, 7) << end.Describe();
}

}  // namespace
}  // namespace tervano::testing
