// "Large study area" in the window: the box's state in the run request, the
// capacities of a run and of "Check inputs", and --large on the command line.
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <sstream>
#include <string>

#include "controls.h"
#include "state/state.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

constexpr const char* CAPACITY_MESSAGE = "\n MAXIMUM DIMENSIONS of attribute file EXCEEDED -- Exit";

class LargeStudyAreaTest : public WindowTest {
 protected:
  // A study area of 3 x 129 cells, one column past the classic limits, that
  // converges in each of its two years: the classic study area's inputs
  // with a wider grid.
  static void Write_wide_study_area() {
    constexpr int ROWS = 3, COLS = 129, CELLS = ROWS * COLS;
    Write_file("main.1",
               "2 1 1 1\n3 129\n1\n0 0\n0 1\n0.1 0.1\n0 5 10\n2000 2002\n0\n0\n0\n1 "
               "10\n0\n0\n");
    std::ostringstream cover, factor, region;
    for (int cell = 0; cell < CELLS; ++cell) {
      const char* end = cell % COLS == COLS - 1 ? "\n" : " ";
      cover << (cell < 194 ? 0 : 1) << end;
      factor << (CELLS - 1 - cell) * 0.01 << end;
      region << 0 << end;
    }
    Write_file("cov_all.0", cover.str());
    Write_file("sc1gr0.fil", factor.str());
    Write_file("region.fil", region.str());
    Write_file("alloc1.reg", "0 -1.5 1 1.0 0\n1 1.5 1 -1.0 0\n");
    Write_file("allow.txt", "1 1\n1 1\n");
    Write_file("demand.in1", "2\n194 193\n196 191\n198 189\n");
  }

  void Select_files() {
    Select(form_->FileListBox1, "region.fil");
    Select(form_->FileListBox2, "demand.in1");
  }

  // Runs the desktop program in the test directory and returns its exit
  // status (-1 when it did not end).
  int Run_program(const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(dir_.string()));
    program.start(TERVANO_DESKTOP_PROGRAM, arguments);
    if (!program.waitForFinished(120000)) {
      program.kill();
      program.waitForFinished();
      return -1;
    }
    return program.exitCode();
  }
};

TEST_F(LargeStudyAreaTest, BoxStateReachesTheRunRequest) {
  Write_study_area();
  Open_window();
  Select_files();
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    form_->LargeBox->setChecked(ticked);
    Run_with(form_->RunButton);
    EXPECT_EQ(form_->Worker().Request().large, ticked);
  }
  // A classic study area gives the same maps either way; both runs completed.
  EXPECT_EQ(closer_->seen.size(), 2u);
  EXPECT_TRUE(File_exists("cov_all.2"));
}

TEST_F(LargeStudyAreaTest, StudyAreaBeyondTheClassicLimitsRunsWithTheBoxTicked) {
  Write_wide_study_area();
  Open_window();
  Select_files();
  form_->LargeBox->setChecked(true);
  Run_with(form_->RunButton);
  EXPECT_EQ(closer_->seen, std::vector<std::string>{"Finished | " + form_->statuses.back()});
  EXPECT_TRUE(File_exists("cov_all.2"));
  EXPECT_NE(Read_file("log.fil").find("-- End of simulation at:"), std::string::npos);
}

// Without the box the run ends on the capacity error; the window says that
// the box would take the study area, and stays. Unattended, the program
// ends with the run's own texts.
TEST_F(LargeStudyAreaTest, StudyAreaBeyondTheClassicLimitsFailsWithoutTheBox) {
  Write_wide_study_area();
  Open_window();
  Select_files();
  Run_with(form_->RunButton);
  EXPECT_EQ(closer_->seen, std::vector<std::string>{
                               "Error | see LOG.FIL for details | MAXIMUM DIMENSIONS of attribute "
                               "file EXCEEDED\nTick \"Large study area\" to run it with the "
                               "capacities of large study areas. | Loading..."});
  EXPECT_TRUE(Read_file("log.fil").ends_with(CAPACITY_MESSAGE));
  EXPECT_FALSE(File_exists("cov_all.1"));
  EXPECT_TRUE(form_->isVisible());

  form_->LargeBox->setChecked(true);
  Run_with(form_->RunButton);
  ASSERT_EQ(closer_->seen.size(), 2u);
  EXPECT_EQ(closer_->seen[1], "Finished | " + form_->statuses.back());
  EXPECT_TRUE(File_exists("cov_all.2"));
}

TEST_F(LargeStudyAreaTest, UnattendedStudyAreaBeyondTheClassicLimitsEndsWithoutTheBox) {
  Write_wide_study_area();
  Share_directory_with_child();
  EXPECT_EXIT(
      {
        Open_window({"demand.in1", "region.fil"});
        QTest::qWait(60000);
        std::exit(99);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Dialogs_seen(),
            "Error | see LOG.FIL for details | MAXIMUM DIMENSIONS of attribute file EXCEEDED | "
            "Loading...\n");
  EXPECT_TRUE(Read_file("log.fil").ends_with(CAPACITY_MESSAGE));
  EXPECT_FALSE(File_exists("cov_all.1"));
}

TEST_F(LargeStudyAreaTest, CheckInputsTakesTheCapacitiesOfTheBox) {
  Write_wide_study_area();
  Open_window();
  Select_files();
  form_->checkbutton->click();
  form_->LargeBox->setChecked(true);
  form_->checkbutton->click();
  ASSERT_EQ(closer_->seen.size(), 2u);
  EXPECT_EQ(
      closer_->seen[0],
      "Check inputs | 1 problem:\nmain.1, line 2: 3 x 129 cells: beyond the classic limits (108 x "
      "128 cells, 5 types, 1 region, 12 factors); --large is needed | 1 problem:");
  EXPECT_EQ(closer_->seen[1], "Check inputs | No problem found. | No problem found.");
  EXPECT_FALSE(File_exists("log.fil"));
}

// The program started with two arguments runs unattended: with --large
// (anywhere on the command line) it completes the wide study area.
TEST_F(LargeStudyAreaTest, LargeOptionTicksTheBox) {
  Write_wide_study_area();
  EXPECT_EQ(Run_program({"demand.in1", "--large", "region.fil"}), 0);
  EXPECT_TRUE(File_exists("cov_all.2"));
  EXPECT_NE(Read_file("log.fil").find("-- End of simulation at:"), std::string::npos);
}

}  // namespace
}  // namespace tervano::testing
