#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "input/input.h"
#include "log_text.h"
#include "reader_fixture.h"

namespace tervano::testing {
namespace {

class DemandTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    state.n_regions = 1;
    state.cellsize = 1;
    state.cells_in_region[0] = 1000;
    state.demand_file_name = "demand.in1";
  }
};

TEST_F(DemandTest, FirstYearSplitsTheScenarioIntoExactYearlyFiles) {
  state.n_cover = 2;
  // A seven-digit area with a fraction passes through single precision.
  Write_file("demand.in1", "3\n100 200.5\n1234567.8 0\n 5 5\n6 6\n");
  Write_file("demand.1", "stale");
  Write_file("demand.7", "from an earlier run");
  state.year = 1;
  Read_demand(run_);
  EXPECT_EQ(Read_file("demand.0"), "0 100.000000\t\n1 200.500000\t\n");
  EXPECT_EQ(Read_file("demand.1"), "0 1234567.750000\t\n1 0.000000\t\n");
  EXPECT_EQ(Read_file("demand.2"), "0 5.000000\t\n1 5.000000\t\n");
  EXPECT_EQ(Read_file("demand.3"), "0 6.000000\t\n1 6.000000\t\n");
  EXPECT_FALSE(File_exists("demand.4"));
  EXPECT_EQ(Read_file("demand.7"), "from an earlier run");
  EXPECT_EQ(state.demand[0][0], 1234567.75);
  EXPECT_EQ(state.demand[0][1], 0.0);
  EXPECT_EQ(Log_text(),
            "\n\n\n cover type: 0\n"
            "\n demand direction for region 0 is 1; demand: 1234567.8"
            "\n\n\n cover type: 1\n"
            "\n demand direction for region 0 is -1; demand:      0.0"
            "\n");
}

TEST_F(DemandTest, LaterYearsCompareTheYearlyFilesAsTheyAreOnDisk) {
  state.n_cover = 3;
  state.year = 2;  // no split: the scenario file does not even exist
  Write_file("demand.2", "0 120\n1 50\n2 10\n");
  Write_file("demand.1", "2 10.5\n0 100\n1 50\n");  // types in any order
  Read_demand(run_);
  EXPECT_EQ(state.demand_direction[0][0], 1);
  EXPECT_EQ(state.demand_direction[0][1], 0);
  EXPECT_EQ(state.demand_direction[0][2], -1);
  EXPECT_EQ(state.n_unchanged[0], 1);
  EXPECT_EQ(Log_text(),
            "\n\n\n cover type: 2\n"
            "\n demand direction for region 0 is -1; demand:     10.0"
            "\n\n\n cover type: 0\n"
            "\n demand direction for region 0 is 1; demand:    120.0"
            "\n\n\n cover type: 1\n"
            "\n demand direction for region 0 is 0; demand:     50.0"
            "\n");

  // Every type keeps its demand: the count is rebuilt, not added to.
  state.year = 3;
  Write_file("demand.3", "0 120\n1 50\n2 10\n");
  Read_demand(run_);
  EXPECT_EQ(state.n_unchanged[0], 3);
  EXPECT_EQ(state.demand_direction[0][2], 0);
}

// A scenario shorter than the run: the year after its last one has no
// demand, even where an earlier (failed or longer) run left a file of that
// name; the years within it read what the split wrote.
TEST_F(DemandTest, YearPastTheScenarioHasNoFileWhateverIsOnDisk) {
  state.n_cover = 1;
  Write_file("demand.in1", "2\n5\n6\n7\n");
  Write_file("demand.2", "0 99\n");
  Write_file("demand.3", "0 99\n");
  for (int year = 1; year <= 2; ++year) {
    state.year = year;
    Read_demand(run_);
  }
  EXPECT_EQ(state.demand[0][0], 7.0);
  state.year = 3;
  EXPECT_TRUE(Ends_with(Log_of_fatal([&] { Read_demand(run_); }), "\n no file: demand.3 \n"));
  EXPECT_EQ(Read_file("demand.3"), "0 99\n");
}

// A yearly demand file that cannot be written (a full disk, as a limit on
// a file's size) ends the run naming the file and the system's reason in
// the log; a file of that name stays as it was and no new file is left.
TEST_F(DemandTest, YearlyFileThatCannotBeWrittenEndsTheRunWithItsReason) {
  state.n_cover = 5;
  state.year = 1;
  Write_file("demand.in1", "0\n123456789 123456789 123456789 123456789 123456789\n");
  Write_file("demand.0", "old\n");
  const ChildEnd end = Run_step_in_child(
      [&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        Read_demand(run_);
      },
      run_.log);
  EXPECT_EQ(end.status, 1) << end.Describe();
  EXPECT_EQ(Log_text(), "\n cannot write demand.0: File too large\n");
  EXPECT_EQ(Read_file("demand.0"), "old\n");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"demand.0", "demand.in1", "log.fil"}));
}

// A scenario that cannot be opened leaves its reason in the log.
TEST_F(DemandTest, ScenarioThatCannotBeOpenedLeavesALogLine) {
  state.n_cover = 1;
  state.year = 1;
  const std::string log = Log_of_fatal([&] { Read_demand(run_); });
  EXPECT_TRUE(log.starts_with("\n demand file demand.in1 not found in ")) << log;
  EXPECT_TRUE(Ends_with(log, "\n")) << log;
}

// A link at a yearly file's name gives way to the run's file; what it
// pointed to stays as it was.
TEST_F(DemandTest, LinkAtAYearlyFileIsReplacedNeverItsTarget) {
  state.n_cover = 1;
  state.year = 1;
  Write_file("demand.in1", "1\n5\n6\n");
  Write_file("outside", "kept\n");
  std::filesystem::create_symlink("outside", "demand.1");
  std::filesystem::create_symlink("/dev/full", "demand.0");
  Read_demand(run_);
  EXPECT_EQ(Read_file("demand.0"), "0 5.000000\t\n");
  EXPECT_EQ(Read_file("demand.1"), "0 6.000000\t\n");
  EXPECT_FALSE(std::filesystem::is_symlink("demand.1"));
  EXPECT_EQ(Read_file("outside"), "kept\n");
}

struct ScaleCase {
  const char* name;
  int cells;
  float cellsize;
  const char* demand;
  float scale;
};

class DemandScaleTest : public DemandTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(DemandScaleTest, SmallShareOfTheRegionHalvesTheStep) {
  const ScaleCase c = GetParam();
  state.n_cover = 1;
  state.cells_in_region[0] = c.cells;
  state.cellsize = c.cellsize;
  state.year = 2;
  Write_file("demand.1", "0 0");
  Write_file("demand.2", std::string("0 ") + c.demand);
  Read_demand(run_);
  EXPECT_EQ(state.demand_scale[0][0], c.scale);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, DemandScaleTest,
    ::testing::Values(ScaleCase{"Above", 1000, 1.0f, "51", 1.0f},
                      ScaleCase{"Below", 1000, 1.0f, "49", 0.5f},
                      ScaleCase{"Boundary", 1000, 1.0f, "50", 1.0f},
                      ScaleCase{"EmptyRegionPositiveDemand", 0, 1.0f, "5", 1.0f},
                      ScaleCase{"EmptyRegionZeroDemand", 0, 1.0f, "0", 0.5f},
                      // 10 x 0.1f is 1.0000000149 in double but 1 in single
                      // precision, which would make the share 0.05.
                      ScaleCase{"AreaInDouble", 10, 0.1f, "0.05", 0.5f}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tervano::testing
