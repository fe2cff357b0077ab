// The window's choice of the two input files from its lists and its command
// line: a selected item wins over an argument, an argument stands in for a
// missing selection (the region with a beep), and what the window does
// before the run reads "main.1".
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "controls.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

using Trace = std::vector<std::string>;

const char* const LONG_REGION = "region_named_longer_than_nineteen.fil";

struct ChoiceCase {
  const char* name;
  QStringList arguments;  // two or more start the run at the activation
  const char* demand_selected;
  const char* region_selected;
  Trace trace;  // what the window did first
  // The names in the log; empty when the attempt ends at the choice.
  const char* demand_used;
  const char* region_used;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const Trace SELECT_DEMAND = {"hide calcprob", "status select demand"};
const Trace SELECT_REGION = {"hide calcprob", "status select region"};
// A run that starts: the Stop button, the year bar, then the log opened
// and "Loading..." with its message processing.
const Trace STARTED = {"hide calcprob", "show BitBtn1", "year_bar 0", "status Loading...",
                       "process_messages"};
const Trace STARTED_WITH_BEEP = {"hide calcprob", "beep 1000 500",     "show BitBtn1",
                                 "year_bar 0",    "status Loading...", "process_messages"};

class FileChoiceTest : public WindowTest, public ::testing::WithParamInterface<ChoiceCase> {
 protected:
  // The study area with a second demand scenario and a second region map.
  static void Write_files() {
    Write_study_area();
    Write_file("demand.in2", Read_file("demand.in1"));
    Write_file(LONG_REGION, Read_file("region.fil"));
    Write_file("log.fil", "earlier run");
  }
};

TEST_P(FileChoiceTest, SelectionWinsOverArgument) {
  const ChoiceCase& c = GetParam();
  Write_files();
  Open_window(c.arguments, [&] {
    if (*c.demand_selected != 0) Select(form_->FileListBox2, c.demand_selected);
    if (*c.region_selected != 0) Select(form_->FileListBox1, c.region_selected);
  });
  if (c.arguments.size() < 2) form_->RunButton->click();
  // A run started by the activation: the window has begun it once it did
  // anything, and it works on until it ends.
  for (int wait = 0; wait < 6000 && form_->trace.empty(); ++wait) QTest::qWait(10);
  Wait_for_the_run();

  ASSERT_GE(form_->trace.size(), c.trace.size());
  EXPECT_EQ(Trace(form_->trace.begin(), form_->trace.begin() + c.trace.size()), c.trace);
  const std::string log = Read_file("log.fil");
  if (*c.demand_used == 0) {
    // The attempt ends at the choice: nothing else happens.
    EXPECT_EQ(form_->trace.size(), c.trace.size());
    EXPECT_EQ(log, "earlier run");
    EXPECT_FALSE(form_->StopButton->isVisible());
    return;
  }
  EXPECT_NE(log.find(std::string(" demand file used: ") + c.demand_used +
                     "\n region file used: " + c.region_used + "\n"),
            std::string::npos)
      << log.substr(0, 200);
  EXPECT_NE(log.find("-- End of simulation at:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileChoiceTest,
    ::testing::Values(
        ChoiceCase{"OneArgument", {"demand.in1"}, "", "", SELECT_DEMAND, "", ""},
        ChoiceCase{
            "OneArgumentDemandSelected", {"demand.in1"}, "demand.in2", "", SELECT_REGION, "", ""},
        ChoiceCase{
            "BothSelected", {}, "demand.in2", "region.fil", STARTED, "demand.in2", "region.fil"},
        ChoiceCase{"TwoArguments",
                   {"demand.in1", "region.fil"},
                   "",
                   "",
                   STARTED_WITH_BEEP,
                   "demand.in1",
                   "region.fil"},
        ChoiceCase{"ThirdArgumentIgnored",
                   {"demand.in1", "region.fil", "extra"},
                   "",
                   "",
                   STARTED_WITH_BEEP,
                   "demand.in1",
                   "region.fil"},
        ChoiceCase{"SelectedDemandWinsOverArgument",
                   {"demand.in1", "region.fil"},
                   "demand.in2",
                   "",
                   STARTED_WITH_BEEP,
                   "demand.in2",
                   "region.fil"},
        ChoiceCase{"SelectionsWinWithoutBeep",
                   {"demand.in1", "region.fil"},
                   "demand.in2",
                   LONG_REGION,
                   STARTED,
                   "demand.in2",
                   LONG_REGION}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

using LogTest = WindowTest;

// A log that cannot be opened ends the program before anything is
// written: no dialog, no "Loading...", the reason on standard error (and
// a key awaited when standard input is a terminal; here it is not).
TEST_F(LogTest, LogThatCannotBeOpenedEndsWithoutDialog) {
  Write_study_area();
  std::filesystem::create_directory("log.fil");
  Share_directory_with_child();
  EXPECT_EXIT(
      {
        if (std::freopen("/dev/null", "r", stdin) == nullptr) std::exit(98);
        Keep_trace_at_exit();
        Open_window({"demand.in1", "region.fil"});
        QTest::qWait(60000);
        std::exit(99);
      },
      ::testing::ExitedWithCode(1), "cannot open log.fil");
  EXPECT_EQ(Dialogs_seen(), "");
  EXPECT_EQ(Trace_seen(), "hide calcprob\nbeep 1000 500\nshow BitBtn1\nyear_bar 0\n");
}

}  // namespace
}  // namespace tervano::testing
