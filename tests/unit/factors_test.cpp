#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "input/input.h"
#include "reader_fixture.h"

namespace tervano::testing {
namespace {

// Six lines, skipped when output_switch is 1. Tests that set the switch put them before the
// values; the others write bare values.
const std::string kHeader =
    "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n";

class FactorsTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    state.nrows = 2;
    state.ncols = 3;
  }

  // The six cells of a slot, row by row.
  std::vector<float> Cells(int slot) {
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
  Read_factors(run_);
  EXPECT_EQ(events_.calls, std::vector<std::string>{"progress  loading"});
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
    Update_drivers(run_);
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
  Update_drivers(run_);
  state.year = 2;
  EXPECT_EQ(Log_of_fatal([&] { Update_drivers(run_); }), "\n\n\n\n NO NEW FILE sc1gr0.2 \n\n");
  EXPECT_EQ(Read_file("sc1gr0.fil"), "1 1 1 1 1 1\n");
}

// A link at the standing file, to a device or to a file outside the run,
// is replaced by the run's own file: the device is never written to and
// the file outside stays as it was.
TEST_F(FactorsTest, LinkAtTheStandingFileIsReplacedNeverItsTarget) {
  const std::string targets[] = {"/dev/full", "outside"};
  for (const std::string& target : targets) {
    std::filesystem::remove("sc1gr0.fil");
    state.n_total_factors = 1;
    state.n_changing = 1;
    state.year = 1;
    Write_file("outside", "0 0 0 0 0 0\n");
    std::filesystem::create_symlink(target, "sc1gr0.fil");
    Write_file("sc1gr0.1", "1 2 3 4 5 6\n");
    Update_drivers(run_);
    EXPECT_FALSE(std::filesystem::is_symlink("sc1gr0.fil")) << target;
    EXPECT_EQ(Read_file("sc1gr0.fil"), "1 2 3 4 5 6\n") << target;
    EXPECT_EQ(Read_file("outside"), "0 0 0 0 0 0\n") << target;
    EXPECT_EQ(Cells(0), (std::vector<float>{1, 2, 3, 4, 5, 6})) << target;
  }
  EXPECT_EQ(Log_text(), "");
}

// The standing file's replacement under a write that fails halfway: the
// limit on a file's size stands in for a full disk (the write fails) and,
// with its signal left to its default, for a kill in the middle of the
// replacement. Either way the standing file stays whole as it was.
class InterruptedReplacementTest : public FactorsTest {
 protected:
  // Below the sizes of both grid files, 20012 bytes for the old and 30012 for the new, so the new
  // file cannot be written in full.
  static constexpr rlim_t kSizeLimit = 8192;

  void SetUp() override {
    FactorsTest::SetUp();
    state.n_total_factors = 1;
    state.n_changing = 1;
    state.year = 1;
    // Both larger than the limit: the log's few bytes stay below it.
    old_file_ = "9 9 9 9 9 9\n" + std::string(20000, ' ');
    Write_file("sc1gr0.fil", old_file_);
    Write_file("sc1gr0.1", "1 2 3 4 5 6\n" + std::string(30000, ' '));
  }

  ChildEnd Replace_under_size_limit(bool signal_ignored) {
    return Run_step_in_child(
        [&] {
          if (signal_ignored) signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{kSizeLimit, kSizeLimit};
          setrlimit(RLIMIT_FSIZE, &limit);
          Update_drivers(run_);
        },
        run_.log);
  }

  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string old_file_;
};

TEST_F(InterruptedReplacementTest, FailedWriteEndsTheRunAndLeavesTheOldFile) {
  const ChildEnd end = Replace_under_size_limit(true);
  EXPECT_EQ(end.status, 1) << end.Describe();
  EXPECT_EQ(Read_file("sc1gr0.fil"), old_file_);
  // The full listing shows that the failed attempt left no partly written file under another name.
  EXPECT_EQ(Files(), (std::vector<std::string>{"log.fil", "sc1gr0.1", "sc1gr0.fil"}));
  EXPECT_EQ(Log_text(), "\n\n\n\n\n ERROR: cannot write sc1gr0.fil: File too large \n\n\n\n\n");
}

// Only the standing file is compared here, as a process killed by a signal gets no chance to tidy
// up after itself.
TEST_F(InterruptedReplacementTest, KillDuringTheWriteLeavesTheOldFile) {
  const ChildEnd end = Replace_under_size_limit(false);
  EXPECT_EQ(end.signal, SIGXFSZ) << end.Describe();
  EXPECT_EQ(Read_file("sc1gr0.fil"), old_file_);
}

// Kills at arbitrary moments of replacements that follow one another:
// whenever the kill comes, the standing file is one of the versions whole.
TEST_F(FactorsTest, KillAtAnyMomentLeavesAWholeStandingFile) {
  state.n_total_factors = 1;
  state.n_changing = 1;
  const std::string versions[] = {"1 1 1 1 1 1\n" + std::string(300000, ' '),
                                  "2 2 2 2 2 2\n" + std::string(200000, ' ')};
  Write_file("sc1gr0.1", versions[0]);
  Write_file("sc1gr0.2", versions[1]);
  Write_file("sc1gr0.fil", versions[1]);
  for (int kill_after_us = 0; kill_after_us < 20000; kill_after_us += 1000) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      for (int i = 0;; ++i) {
        state.year = 1 + i % 2;
        Update_drivers(run_);
      }
    }
    ASSERT_GT(child, 0);
    usleep(kill_after_us);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string standing = Read_file("sc1gr0.fil");
    EXPECT_TRUE(standing == versions[0] || standing == versions[1])
        << "killed after " << kill_after_us << " us: " << standing.size() << " bytes";
  }
}

TEST_F(FactorsTest, ReplacedStandingFileKeepsItsPermissionsAndALinkGivesWay) {
  state.n_total_factors = 2;
  state.n_changing = 2;
  state.changing_drivers[1] = 1;
  state.year = 1;
  Write_file("sc1gr0.fil", "0 0 0 0 0 0\n");
  chmod("sc1gr0.fil", 0640);
  std::filesystem::create_directory("shared");
  Write_file("shared/factor1", "0 0 0 0 0 0\n");
  std::filesystem::create_symlink("shared/factor1", "sc1gr1.fil");
  Write_file("sc1gr0.1", "1 2 3 4 5 6\n");
  Write_file("sc1gr1.1", "6 5 4 3 2 1\n");
  Update_drivers(run_);
  struct stat info {};
  ASSERT_EQ(stat("sc1gr0.fil", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_FALSE(std::filesystem::is_symlink("sc1gr1.fil"));
  EXPECT_EQ(Read_file("sc1gr1.fil"), "6 5 4 3 2 1\n");
  EXPECT_EQ(Read_file("shared/factor1"), "0 0 0 0 0 0\n");
  EXPECT_EQ(Cells(1), (std::vector<float>{6, 5, 4, 3, 2, 1}));
}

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
  Read_locspec(run_);
  EXPECT_EQ(events_.calls,
            std::vector<std::string>{"progress  loading location specific additions"});
  for (int slot = 0; slot < static_cast<int>(state.grids.size()); ++slot) {
    std::vector<float> expected(6, 0.0f);
    if (slot == c.first_slot) expected = {1, 2, 3, 4, 5, 6};
    if (slot == c.first_slot + 1) expected = {-1, -2, -3, -4, -5, -6};
    EXPECT_EQ(Cells(slot), expected) << "slot " << slot;
  }
}

// With the neighbourhood off, the additions follow the 3 factors, in slots 3 and 4. With switch 1
// or 2 the grids of the 2 types come in between and the additions move to 3 + 2 = 5 and 6, leaving
// 3 and 4 at zero.
INSTANTIATE_TEST_SUITE_P(NeighbourhoodOffAndOn, LocspecSlotTest,
                         ::testing::Values(LocspecCase{0, 3}, LocspecCase{1, 5},
                                           LocspecCase{2, 5}));

}  // namespace
}  // namespace tervano::testing
