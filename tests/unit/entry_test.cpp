#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "log_text.h"
#include "recording_host.h"
#include "run/log.h"
#include "run/run.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

using Calls = std::vector<std::string>;

class RunTest : public TempDirTest {
 protected:
  // Runs Run_simulation; the exit status, or -1 when it returned.
  int Run() {
    return Exit_status_of([] { Run_simulation(); });
  }
  RecordingHost recorder_;
};

// The file choice: from the two lists, else from the command line.
struct ChoiceCase {
  const char* name;
  std::string selected_demand;
  std::string selected_region;
  std::vector<std::string> arguments;
  Calls calls;              // the host calls of the attempt
  std::string demand = "";  // chosen names; empty when the attempt ends
  std::string region = "";
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const Calls SELECT_DEMAND = {"hide calcprob", "status select demand"};
const Calls SELECT_REGION = {"hide calcprob", "status select region"};
// A run that starts, then ends at the missing "main.1".
const Calls STARTED = {"hide calcprob",    "show BitBtn1", "year_bar 0",   "status Loading...",
                       "process_messages", "error_dialog", "end_process 1"};
const Calls STARTED_WITH_BEEP = {"hide calcprob", "beep 1000 500",     "show BitBtn1",
                                 "year_bar 0",    "status Loading...", "process_messages",
                                 "error_dialog",  "end_process 1"};

class FileChoice : public RunTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(FileChoice, NamesComeFromListsThenArguments) {
  const ChoiceCase& c = GetParam();
  recorder_.selected_demand = c.selected_demand;
  recorder_.selected_region = c.selected_region;
  recorder_.arguments = c.arguments;
  state.prob_only = 1;
  Write_file("log.fil", "earlier run");
  const int status = Run();
  EXPECT_EQ(recorder_.calls, c.calls);
  if (c.demand.empty()) {
    // The attempt ends at the choice: nothing else changes.
    EXPECT_EQ(status, -1);
    EXPECT_EQ(Read_file("log.fil"), "earlier run");
    EXPECT_EQ(state.demand_file_name, "");
    EXPECT_EQ(state.region_file_name, "");
    EXPECT_EQ(state.prob_only, 1);
    return;
  }
  // Without "main.1" the run ends with its log left open.
  EXPECT_EQ(status, EXIT_FATAL);
  EXPECT_NE(state.log_file, nullptr);
  Close_log();
  EXPECT_EQ(Mask_times(Read_file("log.fil")),
            "-- Start of simulation at: hh:mm:ss.cc -- \n\n\n demand file used: " + c.demand +
                "\n region file used: " + c.region + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileChoice,
    ::testing::Values(
        ChoiceCase{"NothingSelectedNoArguments", "", "", {}, SELECT_DEMAND},
        ChoiceCase{"OnlyRegionSelected", "", "region1", {}, SELECT_DEMAND},
        ChoiceCase{"OneArgument", "", "", {"demand.in1"}, SELECT_DEMAND},
        ChoiceCase{"OnlyDemandSelected", "demand.in2", "", {}, SELECT_REGION},
        ChoiceCase{"BothSelected", "demand.in2", "region2", {}, STARTED, "demand.in2", "region2"},
        ChoiceCase{"TwoArguments",
                   "",
                   "",
                   {"demand.in1", "region1"},
                   STARTED_WITH_BEEP,
                   "demand.in1",
                   "region1"},
        ChoiceCase{"ThirdArgumentIgnored",
                   "",
                   "",
                   {"demand.in1", "region1", "extra"},
                   STARTED_WITH_BEEP,
                   "demand.in1",
                   "region1"},
        ChoiceCase{"SelectedDemandWinsOverArgument",
                   "demand.in2",
                   "",
                   {"demand.in1", "region1"},
                   STARTED_WITH_BEEP,
                   "demand.in2",
                   "region1"},
        ChoiceCase{"SelectionsWinWithoutBeep",
                   "demand.in2",
                   "region_with_a_name_longer_than_nineteen",
                   {"demand.in1", "region1"},
                   STARTED,
                   "demand.in2",
                   "region_with_a_name_longer_than_nineteen"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// Standard input from /dev/null for the length of a test, so that the key
// wait after a failed log cannot block.
class NoKeyboard {
 public:
  NoKeyboard() : saved_(dup(STDIN_FILENO)) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    close(null);
  }
  ~NoKeyboard() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

TEST_F(RunTest, LogThatCannotBeOpenedEndsWithoutDialog) {
  std::filesystem::create_directory("log.fil");
  recorder_.arguments = {"demand.in1", "region1"};
  NoKeyboard no_keyboard;
  ::testing::internal::CaptureStderr();
  const int status = Run();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot open log.fil\n");
  EXPECT_EQ(status, EXIT_FATAL);
  EXPECT_EQ(recorder_.calls, (Calls{"hide calcprob", "beep 1000 500", "show BitBtn1", "year_bar 0",
                                    "end_process 1"}));
}

TEST_F(RunTest, EndRunRemovesEveryYearsDemandFile) {
  state.start_year = 2000;
  state.end_year = 2003;
  for (const char* name : {"demand.0", "demand.1", "demand.3", "demand.4"}) Write_file(name, "1");
  state.log_file = std::fopen("log.fil", "w");
  End_run();
  Close_log();
  EXPECT_EQ(Mask_times(Read_file("log.fil")),
            "\n-- End of simulation at: hh:mm:ss.cc --\n..\ncould not remove file: demand.2.");
  EXPECT_FALSE(File_exists("demand.0"));
  EXPECT_FALSE(File_exists("demand.3"));
  EXPECT_TRUE(File_exists("demand.4"));  // beyond the run's years
}

// A whole run in a study area whose start year is its end year: no year is
// simulated, so the log holds the parameters and the end of the run only.
struct WholeRunCase {
  const char* name;
  std::vector<std::string> arguments;  // names from the lists when there are none
  bool demand_file_left_behind;
  Calls calls;
  std::string removal;
};

void PrintTo(const WholeRunCase& c, std::ostream* os) { *os << c.name; }

class WholeRun : public RunTest, public ::testing::WithParamInterface<WholeRunCase> {};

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

const Calls RUN_END = {"show calcprob", "show Button4", "hide BitBtn1", "hide maxdevlabel",
                       "beep 500 200"};

Calls Join(Calls first, const Calls& second, const std::string& last) {
  first.insert(first.end(), second.begin(), second.end());
  first.push_back(last);
  return first;
}

TEST_P(WholeRun, LogsParametersAndEnd) {
  const WholeRunCase& c = GetParam();
  Write_file("main.1", STUDY_AREA_MAIN1);
  Write_file("age.0", "0 0 0\n0 0 0\n");
  Write_file("sc1gr0.fil", "1 2 3\n4 5 6\n");
  if (c.demand_file_left_behind) Write_file("demand.0", "old");
  if (c.arguments.empty()) {
    recorder_.selected_demand = "demand.in1";
    recorder_.selected_region = "region1";
  }
  recorder_.arguments = c.arguments;
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(recorder_.calls, c.calls);
  EXPECT_EQ(state.log_file, nullptr);
  EXPECT_FALSE(state.cover_map.allocated());
  EXPECT_FALSE(Run_in_progress());
  EXPECT_EQ(Mask_times(Read_file("log.fil")),
            "-- Start of simulation at: hh:mm:ss.cc -- \n\n\n"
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
            "\n-- End of simulation at: hh:mm:ss.cc --\n" +
                c.removal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeRun,
    ::testing::Values(WholeRunCase{"Interactive",
                                   {},
                                   false,
                                   Join({"hide calcprob", "show BitBtn1", "year_bar 0",
                                         "status Loading...", "process_messages"},
                                        RUN_END, "finished_dialog"),
                                   "\ncould not remove file: demand.0"},
                      WholeRunCase{"Unattended",
                                   {"demand.in1", "region1"},
                                   false,
                                   Join({"hide calcprob", "beep 1000 500", "show BitBtn1",
                                         "year_bar 0", "status Loading...", "process_messages"},
                                        RUN_END, "terminate"),
                                   "\ncould not remove file: demand.0"},
                      WholeRunCase{"EarlierDemandFileRemoved",
                                   {},
                                   true,
                                   Join({"hide calcprob", "show BitBtn1", "year_bar 0",
                                         "status Loading...", "process_messages"},
                                        RUN_END, "finished_dialog"),
                                   "."}),
    [](const ::testing::TestParamInfo<WholeRunCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tervano::testing
