/*
 * Runs the simulation's entry point in a temporary directory and checks the three things a caller
 * can observe: the returned status, the events reported and the text of log.fil. Most tests write
 * some input files, start a run through the fixture and compare its recorded events and log. One
 * calls the closing step directly on a prepared state, and another drives a run object so that it
 * can be stopped before it executes. Clock times are masked before comparison because they differ
 * on every run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "log_text.h"
#include "recording_events.h"
#include "run/log.h"
#include "run/run.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

using Calls = std::vector<std::string>;

class RunTest : public TempDirTest {
 protected:
  // A run of demand.in1 and region1.
  RunResult Run_files() {
    // Neither name is one the run writes itself; a demand file called demand.1 would be refused
    // before the log is opened.
    RunRequest request;
    request.demand_file = "demand.in1";
    request.region_file = "region1";
    return Execute_run(request, events_);
  }
  // Googletest builds a new fixture for each test, so the list of calls starts empty every time.
  RecordingEvents events_;
};

// A missing "main.1": the reason names the file and the directory, and the
// log holds the start of the run only.
TEST_F(RunTest, MissingMain1EndsWithItsReason) {
  const RunResult result = Run_files();
  EXPECT_EQ(result.status, EXIT_FATAL);
  EXPECT_TRUE(result.ends_program);
  EXPECT_EQ(events_.calls, (Calls{"run_failed fatal_error 1: main.1 not found in " +
                                  std::filesystem::current_path().string()}));
  EXPECT_EQ(Mask_times(Read_file("log.fil")),
            "-- Start of simulation at: HH:MM:SS.hh -- \n\n\n demand file used: demand.in1\n"
            " region file used: region1\n");
}

TEST_F(RunTest, LogThatCannotBeOpenedEndsWithoutWritingAnything) {
  // A directory holding the log's name makes opening it for writing fail whatever the user's
  // permissions.
  std::filesystem::create_directory("log.fil");
  const RunResult result = Run_files();
  EXPECT_EQ(result.status, EXIT_FATAL);
  EXPECT_TRUE(result.ends_program);
  // An assertion that ends the test, since the next check indexes the first call and must not run
  // on an empty list.
  ASSERT_EQ(events_.calls.size(), 1u);
  EXPECT_TRUE(events_.calls[0].starts_with("run_failed no_log 1: cannot open log.fil in "))
      << events_.calls[0];
}

// A stop asked for before a run has no effect on it.
TEST_F(RunTest, StopBeforeTheRunHasNoEffect) {
  RunRequest request;
  request.demand_file = "demand.in1";
  request.region_file = "region1";
  tervano::Run run(request, events_);
  run.Request_stop();
  run.Execute();
  EXPECT_EQ(events_.Calls_starting("run_stopped").size(), 0u);
}

// Years count from 0 to end_year - start_year, here 0 to 3. Each removal logs a dot and each
// failure a line of its own, without ending the loop: demand.0 and demand.1 give "..", the absent
// demand.2 its message, demand.3 the last dot.
TEST_F(RunTest, EndRunRemovesEveryYearsDemandFile) {
  state.start_year = 2000;
  state.end_year = 2003;
  for (const char* name : {"demand.0", "demand.1", "demand.3", "demand.4"}) Write_file(name, "1");
  run_.log.Open("log.fil", ".");
  End_run(run_);
  // Closed before it is read, so that the file holds all the text.
  run_.log.Close();
  EXPECT_EQ(Mask_times(Read_file("log.fil")),
            "\n-- End of simulation at: HH:MM:SS.hh --\n..\ncould not remove file: demand.2.");
  EXPECT_FALSE(File_exists("demand.0"));
  EXPECT_FALSE(File_exists("demand.3"));
  EXPECT_TRUE(File_exists("demand.4"));  // beyond the run's years
}

// A whole run in a study area whose start year is its end year: no year is
// simulated, so the log holds the parameters and the end of the run only.
struct WholeRunCase {
  const char* name;
  bool demand_file_left_behind;
  // The end of the expected log, which depends on whether demand.0 could be removed.
  std::string removal;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// WholeRunCase.
void PrintTo(const WholeRunCase& c, std::ostream* os) { *os << c.name; }

class WholeRun : public RunTest, public ::testing::WithParamInterface<WholeRunCase> {};

// The values stand in the order in which the log echoes them: the counts, then 2 rows by 3
// columns, down to the switches. The grids written by the test need six cells to match.
const char* const STUDY_AREA_MAIN1 =
    "2 1 1 1\n"
    "2 3\n"
    "1\n"
    "0 0\n"
    "0 1\n"
    "0.5 0.5\n"
    "0 1 1\n"
    "2010 2010\n"
    "0\n"
    "0\n"
    "0\n"
    "0\n"
    "0\n"
    "0\n";

TEST_P(WholeRun, LogsParametersAndEnd) {
  const WholeRunCase& c = GetParam();
  Write_file("main.1", STUDY_AREA_MAIN1);
  Write_file("age.0", "0 0 0\n0 0 0\n");
  Write_file("sc1gr0.fil", "1 2 3\n4 5 6\n");
  if (c.demand_file_left_behind) Write_file("demand.0", "old");
  const RunResult result = Run_files();
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.ends_program);
  EXPECT_EQ(events_.calls, (Calls{"run_started demand.in1 region1 0 years", "progress  loading",
                                  "run_finished all_years 0"}));
  EXPECT_EQ(Mask_times(Read_file("log.fil")),
            "-- Start of simulation at: HH:MM:SS.hh -- \n\n\n"
            " demand file used: demand.in1\n region file used: region1\n"
            " number of cover types: 2\n number of regions: 1\n number of factors: 1\n"
            " total number of factors: 1\n"
            " grid specification (rows, columns): 2, 3\n"
            " cellsize: 1.000000\n"
            " xll and yll coordinates: 0.000000, 0.000000\n"
            " list of cover types: 0 1 \n"
            " staticity of land use types: 0.50 0.50 \n"
            " iteration mode: percentage\n"
            " maximum average difference in demand allowed: 1.000000\n"
            " maximum individual difference in demand allowed: 1.000000\n"
            " start: 2010 end: 2010 \n"
            " changing driver numbers: \n"
            " output switch: 0\n"
            " region specific regression switch: 0\n"
            " random calculation of land use history: off\n"
            " neighborhood functions: off\n"
            " location specific addition: off\n"
            " gridsize: 100.000000 \n\n"
            "\n-- End of simulation at: HH:MM:SS.hh --\n" +
                c.removal);
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeRun,
    ::testing::Values(WholeRunCase{"NoDemandFileLeft", false, "\ncould not remove file: demand.0"},
                      WholeRunCase{"EarlierDemandFileRemoved", true, "."}),
    [](const ::testing::TestParamInfo<WholeRunCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tervano::testing
