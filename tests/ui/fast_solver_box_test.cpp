// "Fast solver" in the window: the box's state in the run request and in
// the run's log, and --solver fast on the command line.
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <string>

#include "controls.h"
#include "state/state.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

constexpr const char* LAST_PASS_LINE = "\n iteration variables of pass ";

using FastSolverBoxTest = WindowTest;

TEST_F(FastSolverBoxTest, BoxStateReachesTheRunAndItsLog) {
  Write_study_area();
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked);
    form_->FastSolverBox->setChecked(ticked);
    Run_with(form_->RunButton);
    EXPECT_EQ(form_->Worker().Request().solver, ticked ? Solver::fast : Solver::classic);
    EXPECT_TRUE(File_exists("cov_all.2"));
    EXPECT_EQ(Read_file("log.fil").find(LAST_PASS_LINE) != std::string::npos, ticked);
  }
}

// Started with two arguments the program runs unattended; --solver fast
// ticks the box first.
TEST_F(FastSolverBoxTest, SolverOptionTicksTheBox) {
  Write_study_area();
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(QString::fromStdString(dir_.string()));
  program.start(TERVANO_DESKTOP_PROGRAM, {"--solver", "fast", "demand.in1", "region.fil"});
  ASSERT_TRUE(program.waitForFinished(120000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(File_exists("cov_all.2"));
  EXPECT_NE(Read_file("log.fil").find(LAST_PASS_LINE), std::string::npos);
}

}  // namespace
}  // namespace tervano::testing
