// Runs started from the window: the bars, the status texts, the controls
// shown at the end and the files written; Stop; the probability-maps
// button; the unattended mode.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "child_process.h"
#include "controls.h"
#include "program.h"
#include "results_view.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

using RunFromWindowTest = WindowTest;

// The number of the last iteration line of the log ("\n%d " lines).
int Last_iteration_logged(const std::string& log) {
  int last = 0;
  for (size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1)) {
    char* end = nullptr;
    const long number = std::strtol(log.c_str() + at + 1, &end, 10);
    if (end != log.c_str() + at + 1 && *end == ' ') last = static_cast<int>(number);
  }
  return last;
}

TEST_F(RunFromWindowTest, RunShowsProgressAndEndsWithTheFinishedDialog) {
  Write_study_area();
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  bool stop_shown_while_running = false, run_requests_disabled = true;
  form_->at_messages = [&](int) {
    stop_shown_while_running = form_->StopButton->isVisible();
    run_requests_disabled = run_requests_disabled && !form_->RunButton->isEnabled() &&
                            !form_->checkbutton->isEnabled() && !form_->OpenFolder1->isEnabled() &&
                            !form_->LargeBox->isEnabled();
  };

  Run_with(form_->RunButton);

  EXPECT_TRUE(stop_shown_while_running);
  EXPECT_TRUE(run_requests_disabled) << "a second run, another folder or a check during a run";
  for (QWidget* control : std::initializer_list<QWidget*>{form_->RunButton, form_->checkbutton,
                                                          form_->LargeBox, form_->calcprob})
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_TRUE(form_->OpenFolder1->isEnabled());
  EXPECT_EQ(closer_->seen, std::vector<std::string>{"Finished | " + form_->statuses.back()});
  EXPECT_EQ(std::count(form_->statuses.begin(), form_->statuses.end(), "Loading..."), 3);
  EXPECT_EQ(form_->statuses.front(), "Loading...");
  EXPECT_EQ(form_->statuses.back(), std::to_string(Last_iteration_logged(Read_file("log.fil"))));
  EXPECT_EQ(form_->year_bar, (std::vector<int>{0, 50, 100}));
  EXPECT_EQ(form_->YearBar->value(), 100);
  EXPECT_EQ(form_->Iterbar->value(), 51);   // 10 ln(100 x 5) - 11, truncated
  EXPECT_EQ(form_->Iterbar->Sel_end(), 0);  // both deviations 0 at the end
  EXPECT_TRUE(form_->calcprob->isVisible());
  EXPECT_TRUE(form_->LogButton->isVisible());
  EXPECT_FALSE(form_->StopButton->isVisible());
  EXPECT_FALSE(form_->maxdevlabel->isVisible());
  for (const char* file : {"cov_all.1", "cov_all.2", "age.1", "age.2"})
    EXPECT_TRUE(File_exists(file)) << file;
  EXPECT_FALSE(File_exists("demand.1"));
  EXPECT_NE(Read_file("log.fil").find("-- End of simulation at:"), std::string::npos);
}

// The model's progress lines show in the status bar while their step
// lasts; the status text stays the run's own (the last pass at the end).
TEST_F(RunFromWindowTest, ModelLinesShowInTheStatusBarWhileTheirStepLasts) {
  Write_study_area();
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  Run_with(form_->RunButton);
  EXPECT_EQ(form_->shown_while_writing,
            (std::vector<std::string>{"...writing files", "...writing files"}));
  EXPECT_EQ(form_->bbar->Shown_text().toStdString(),
            std::to_string(Last_iteration_logged(Read_file("log.fil"))));
  for (const std::string& status : form_->statuses)
    EXPECT_EQ(status.find("loading"), std::string::npos) << status;
}

// A grid longer than main.1's grid is read as before; the status names it.
TEST_F(RunFromWindowTest, GridThatDisagreesWithMainShowsAWarningInTheStatus) {
  Write_study_area();
  Write_file("region.fil", "0 0 0 0\n0 0 0 0\n0 0 0 0\n0\n");
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  Run_with(form_->RunButton);
  EXPECT_EQ(std::count(form_->statuses.begin(), form_->statuses.end(),
                       "Warning: region.fil: it holds 13 values, more than the 3 x 4 cells of "
                       "main.1"),
            1);
  EXPECT_EQ(closer_->seen, std::vector<std::string>{"Finished | " + form_->statuses.back()});
}

TEST_F(RunFromWindowTest, RunWithoutDemandChoiceStopsAtTheFileChoice) {
  Write_study_area();
  Open_window();
  Clear_selections();
  Select(form_->FileListBox1, "region.fil");
  Run_with(form_->RunButton);
  EXPECT_EQ(form_->bbar->Simple_text(), "select demand");
  EXPECT_FALSE(form_->calcprob->isVisible());
  EXPECT_FALSE(form_->StopButton->isVisible());
  EXPECT_FALSE(File_exists("log.fil"));
}

// The file choice: a run needs an item of each list (or, unattended, two
// arguments); a missing one ends the attempt with its status text and
// nothing written.
TEST_F(RunFromWindowTest, FileChoiceNamesWhatIsMissing) {
  struct Case {
    const char* demand;  // selected items, "" for none
    const char* region;
    const char* status;
  };
  const Case cases[] = {
      {"", "", "select demand"},
      {"", "region.fil", "select demand"},
      {"demand.in1", "", "select region"},
  };
  Write_study_area();
  Open_window();
  for (const auto& c : cases) {
    form_->FileListBox1->clearSelection();
    form_->FileListBox2->clearSelection();
    form_->FileListBox1->setCurrentItem(nullptr);
    form_->FileListBox2->setCurrentItem(nullptr);
    if (*c.demand != 0) Select(form_->FileListBox2, c.demand);
    if (*c.region != 0) Select(form_->FileListBox1, c.region);
    Run_with(form_->RunButton);
    EXPECT_EQ(form_->bbar->Simple_text().toStdString(), c.status) << c.demand << c.region;
    EXPECT_FALSE(form_->StopButton->isVisible());
    EXPECT_FALSE(File_exists("log.fil"));
  }
}

TEST_F(RunFromWindowTest, ProbabilityButtonTogglesTheMode) {
  Write_study_area();
  Open_window();
  Clear_selections();
  // Without a demand choice the request stops, but the mode stays switched on.
  form_->calcprob->click();
  EXPECT_TRUE(form_->Probability_maps_only());
  EXPECT_FALSE(form_->calcprob->isVisible());
  // A second press switches it off again: a normal run.
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  form_->calcprobClick();
  Wait_for_the_run();
  EXPECT_TRUE(File_exists("cov_all.2"));
  EXPECT_FALSE(File_exists("prob1_0.1"));
  // The run's end reset the mode, so the next press runs probability maps only.
  Run_with(form_->calcprob);
  EXPECT_EQ(closer_->seen.size(), 2u);
  for (const char* file : {"prob1_0.1", "prob1_1.1", "age.1"})
    EXPECT_TRUE(File_exists(file)) << file;
  EXPECT_EQ(form_->bbar->Simple_text(), "20002");
  EXPECT_FALSE(form_->Probability_maps_only());
  EXPECT_TRUE(form_->calcprob->isVisible());
}

// What the window shows once a run has ended early: the run's buttons as
// after a completed run, ready for the next one.
void Expect_ready_for_the_next_run(const ObservedForm& form) {
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.Run_under_way());
  EXPECT_FALSE(form.StopButton->isVisible());
  EXPECT_FALSE(form.maxdevlabel->isVisible());
  EXPECT_TRUE(form.calcprob->isVisible());
  EXPECT_TRUE(form.LogButton->isVisible());
  EXPECT_FALSE(form.Probability_maps_only());
}

// A stop in the window says "Stopped", not "Error", and the window stays.
TEST_F(RunFromWindowTest, StopDuringTheIterationsEndsWithoutSolution) {
  Write_unreachable_study_area();
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  form_->at_messages = [this](int number) {
    if (number == 3)  // during the first year's iterations
      QTimer::singleShot(0, form_->StopButton,
                         [this] { QTest::mouseClick(form_->StopButton, Qt::LeftButton); });
  };
  Run_with(form_->RunButton);
  EXPECT_EQ(closer_->seen, std::vector<std::string>{"Stopped | see LOG.FIL for details | stopped "
                                                    "in year 1 of 1 | simulation not finished"});
  Expect_ready_for_the_next_run(*form_);
  const std::string log = Read_file("log.fil");
  EXPECT_TRUE(log.ends_with("\nERROR: no solution; program terminated"))
      << log.substr(log.size() - 200);
  const int stopped_at = Last_iteration_logged(log);
  EXPECT_GT(stopped_at, 0);
  EXPECT_LT(stopped_at, 20000);
}

// Stop pressed while the second year iterates: the run ends there with the
// first year's maps, as a stop in the first year does; the next run goes
// through to its end.
TEST_F(RunFromWindowTest, StopInTheSecondYearKeepsTheFirstAndTheNextRunCompletes) {
  Write_study_area();
  const std::string demand = Read_file("demand.in1");
  Write_file("demand.in1", "2\n6 6\n7 5\n20 0\n");  // more than the map holds in year 2
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  form_->at_messages = [this](int) {
    // A pass after "Loading..." of the entry, of year 1 and of year 2.
    if (std::count(form_->statuses.begin(), form_->statuses.end(), "Loading...") == 3 &&
        form_->statuses.back() != "Loading...")
      form_->BitBtn1Click();
  };
  Run_with(form_->RunButton);
  EXPECT_EQ(closer_->seen, std::vector<std::string>{"Stopped | see LOG.FIL for details | stopped "
                                                    "in year 2 of 2 | simulation not finished"});
  Expect_ready_for_the_next_run(*form_);
  const std::string log = Read_file("log.fil");
  EXPECT_TRUE(log.ends_with("\nERROR: no solution; program terminated")) << log;
  EXPECT_NE(log.find("simulation for year 2"), std::string::npos) << log;
  EXPECT_TRUE(File_exists("cov_all.1"));
  EXPECT_FALSE(File_exists("cov_all.2"));

  form_->at_messages = nullptr;
  Write_file("demand.in1", demand);
  Run_with(form_->RunButton);
  ASSERT_EQ(closer_->seen.size(), 2u);
  EXPECT_EQ(closer_->seen[1], "Finished | " + form_->statuses.back());
  EXPECT_TRUE(File_exists("cov_all.2"));
  EXPECT_NE(Read_file("log.fil").find("-- End of simulation at:"), std::string::npos);
}

// A fatal error in the window shows the error dialog with its reason; the
// window stays, and once the input is mended the same run completes.
TEST_F(RunFromWindowTest, FatalErrorLeavesTheWindowReadyForTheNextRun) {
  Write_study_area();
  const std::string regression = Read_file("alloc1.reg");
  std::filesystem::remove("alloc1.reg");
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  Run_with(form_->RunButton);
  EXPECT_EQ(closer_->seen,
            std::vector<std::string>{
                "Error | see LOG.FIL for details | no file: alloc1.reg | Loading..."});
  Expect_ready_for_the_next_run(*form_);
  EXPECT_TRUE(Read_file("log.fil").ends_with("no file: alloc1.reg"));

  Write_file("alloc1.reg", regression);
  Run_with(form_->RunButton);
  ASSERT_EQ(closer_->seen.size(), 2u);
  EXPECT_EQ(closer_->seen[1], "Finished | " + form_->statuses.back());
  EXPECT_TRUE(File_exists("cov_all.2"));
}

// The run works on its own thread: while it iterates, the window takes a
// click on a tab and on an editor button, and the run goes on after them
// until Stop ends it.
TEST_F(RunFromWindowTest, WindowAnswersWhileTheRunWorks) {
  Write_unreachable_study_area();
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  constexpr int GIVE_UP_MS = 10 * 60 * 1000;
  form_->RunButton->click();
  // "Loading..." of the entry and of the year, then the first passes.
  ASSERT_TRUE(QTest::qWaitFor([this] { return form_->messages >= 3; }, GIVE_UP_MS));
  ASSERT_TRUE(form_->Run_under_way());

  QTabBar* tabs = form_->Results->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(form_->Results->currentWidget(), form_->Results->Charts());
  QTest::mouseClick(form_->MainParametersButton, Qt::LeftButton);
  EXPECT_TRUE(form_->RichEdit1->isVisible());
  EXPECT_EQ(form_->Edit_file_name(), "main.1");

  // Later passes of the same run: the clicks came before its end.
  const int shown = form_->messages;
  ASSERT_TRUE(QTest::qWaitFor([&] { return form_->messages > shown; }, GIVE_UP_MS));
  EXPECT_TRUE(form_->Run_under_way());
  EXPECT_TRUE(closer_->seen.empty());
  Run_with(form_->StopButton);
  EXPECT_EQ(closer_->seen, std::vector<std::string>{"Stopped | see LOG.FIL for details | stopped "
                                                    "in year 1 of 1 | simulation not finished"});
  EXPECT_EQ(form_->Results->currentWidget(), form_->Results->Charts());
}

// Stop in an unattended run ends the program with the run's status and the
// error dialog its program has always shown.
TEST_F(RunFromWindowTest, UnattendedStopShowsTheErrorDialogThenEnds) {
  Write_unreachable_study_area();
  Share_directory_with_child();
  EXPECT_EXIT(
      {
        form_ = new ObservedForm;
        form_->Set_command_line({"demand.in1", "region.fil"});
        form_->at_messages = [this](int number) {
          if (number == 3) form_->BitBtn1Click();
        };
        Start_program(form_);
        QTest::qWait(60000);
        std::exit(99);
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(Dialogs_seen(),
            "Error | see LOG.FIL for details | stopped in year 1 of 1 | simulation not finished\n");
}

TEST_F(RunFromWindowTest, UnattendedFatalErrorShowsTheErrorDialogThenEnds) {
  Write_study_area();
  std::filesystem::remove("alloc1.reg");
  Share_directory_with_child();
  EXPECT_EXIT(
      {
        Open_window({"demand.in1", "region.fil"});
        QTest::qWait(60000);
        std::exit(99);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Dialogs_seen(), "Error | see LOG.FIL for details | no file: alloc1.reg | Loading...\n");
  EXPECT_TRUE(Read_file("log.fil").ends_with("no file: alloc1.reg"));
}

// A demand file named like a yearly demand file of the run: the window
// shows why in the error dialog, and the file stays as it was.
TEST_F(RunFromWindowTest, InputNamedLikeARunFileShowsTheReasonAndStaysUntouched) {
  Write_study_area();
  std::filesystem::rename("demand.in1", "demand.1");
  const std::string demand = Read_file("demand.1");
  Share_directory_with_child();
  EXPECT_EXIT(
      {
        Open_window({"demand.1", "region.fil"});
        QTest::qWait(60000);
        std::exit(99);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Dialogs_seen(),
            "Error | see LOG.FIL for details | demand.1 would be overwritten by the run's own "
            "files; rename it | Welcome.....\n");
  EXPECT_EQ(Read_file("demand.1"), demand);
  EXPECT_FALSE(File_exists("log.fil"));
}

TEST_F(RunFromWindowTest, UnattendedProgramRunsAndEndsWithoutDialog) {
  Write_study_area();
  ProgramCall call{TERVANO_DESKTOP_PROGRAM, {"demand.in1", "region.fil", "ignored"}};
  call.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
  const ProgramEnd program = Run_program(call, 120);
  ASSERT_NE(program.status, -1) << "the program did not end (a dialog left open?)";
  EXPECT_EQ(program.status, 0) << program.err;
  EXPECT_EQ(program.out, "") << "nothing of the model";
  EXPECT_TRUE(File_exists("cov_all.2"));
  EXPECT_NE(
      Read_file("log.fil").find(" demand file used: demand.in1\n region file used: region.fil"),
      std::string::npos);
}

// Without a display the program says so, names the batch program and ends
// with status 1, whether no display is set or the one set cannot be reached.
TEST_F(RunFromWindowTest, WithoutADisplayTheProgramNamesTheBatchProgram) {
  Write_study_area();
  for (const char* display : {"", ":7391"}) {
    ProgramCall call{TERVANO_DESKTOP_PROGRAM, {"demand.in1", "region.fil"}};
    call.in_child = [display] {
      unsetenv("QT_QPA_PLATFORM");
      unsetenv("WAYLAND_DISPLAY");
      if (*display == 0)
        unsetenv("DISPLAY");
      else
        setenv("DISPLAY", display, 1);
    };
    const ProgramEnd program = Run_program(call, 60);
    EXPECT_EQ(program.status, 1) << display << program.err;
    EXPECT_NE(program.err.find("tervano: no display to open the window on"), std::string::npos)
        << program.err;
    EXPECT_NE(program.err.find("tervano-batch"), std::string::npos) << program.err;
    EXPECT_FALSE(File_exists("log.fil")) << display;
  }
}

TEST_F(RunFromWindowTest, VersionIsPrintedWithoutAWindow) {
  ProgramCall call{TERVANO_DESKTOP_PROGRAM, {"--version"}};
  call.environment = {{"QT_QPA_PLATFORM", "none-such"}};  // no window can open
  const ProgramEnd program = Run_program(call);
  EXPECT_EQ(program.status, 0);
  EXPECT_NE(program.out.find("file version 2.3.0.0"), std::string::npos) << program.out;
  EXPECT_NE(program.out.find("product version 1.0.0.0"), std::string::npos);
  EXPECT_NE(program.out.find("The Tervano model"), std::string::npos);
}

}  // namespace
}  // namespace tervano::testing
