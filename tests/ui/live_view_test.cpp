// The results followed during a run: the charts and the map take the
// run's events as they come, and a run followed so writes the same files
// as one that is not.
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <cstring>
#include <filesystem>

#include "controls.h"
#include "log_text.h"
#include "program.h"
#include "results_view.h"
#include "state/state.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

using LiveViewTest = WindowTest;

TEST_F(LiveViewTest, ChartsAndMapFollowTheEventsOfARun) {
  Write_small_run();
  Write_file("main.1",
             "2 1 1 1\n3 4\n1\n1000 2000\n0 1\n0.1 0.1\n0 5 10\n2000 2002\n0\n1\n0\n0\n0\n0\n");
  std::filesystem::remove("cov_all.2");
  Open_window();
  Charts_view* charts = form_->Results->Charts();
  Map_view* maps = form_->Results->Maps();
  EXPECT_EQ(maps->Shown().title, "Land cover 2001");
  form_->Results->Set_follow_interval(0);  // every event drawn at once

  form_->Run_started({"demand.in1", "region.fil", 2000, 2002, 2});
  form_->Year_started({1, 2});
  for (int pass = 1; pass <= 3; ++pass)
    form_->Pass_done({1, pass, 10.0f / pass, 5.0 / pass, 0, false});
  charts->Flush();
  ASSERT_EQ(charts->Convergence()->Largest()->count(), 3);
  EXPECT_EQ(charts->Convergence()->Largest()->at(2), QPointF(3, 10.0f / 3));
  EXPECT_EQ(charts->Convergence()->Average()->at(0), QPointF(1, 5.0));
  EXPECT_EQ(charts->Convergence_year()->currentText(), "2001");

  form_->Year_solved({1, 2, 3, 50, {{0, 0, 5.0f, 5.0}, {1, 0, 6.0f, 6.0}}});
  charts->Flush();
  // The initial map's areas (6 and 5 cells of main.1's 1 ha) come first.
  ASSERT_EQ(charts->Areas()->Allocated(1)->count(), 2);
  EXPECT_EQ(charts->Areas()->Allocated(1)->at(0), QPointF(2000, 5.0));
  EXPECT_EQ(charts->Areas()->Allocated(0)->at(0), QPointF(2000, 6.0));
  EXPECT_EQ(charts->Areas()->Allocated(1)->at(1), QPointF(2001, 6.0));
  EXPECT_EQ(charts->Areas()->Demand(0)->at(0), QPointF(2001, 5.0));

  // The second year: its maps appear and the view moves to them.
  form_->Year_started({2, 2});
  charts->Flush();
  EXPECT_EQ(charts->Convergence()->Largest()->count(), 0) << "a new year starts afresh";
  Write_file("cov_all.2", Read_file("cov_all.1"));
  form_->Maps_written({2, {"cov_all.2", "age.2"}});
  EXPECT_EQ(maps->Shown().title, "Land cover 2002");
  EXPECT_EQ(maps->Year_slider()->value(), maps->Year_slider()->maximum());
}

TEST_F(LiveViewTest, MapFollowsAtMostOnceAnIntervalAndTheRunEndShowsTheLastYear) {
  Write_small_run();
  std::filesystem::remove("cov_all.2");
  Open_window();
  form_->Results->Set_follow_interval(60 * 60 * 1000);
  form_->Run_started({"demand.in1", "region.fil", 2000, 2002, 2});
  Write_file("cov_all.2", Read_file("cov_all.1"));
  form_->Maps_written({2, {"cov_all.2"}});
  EXPECT_EQ(form_->Results->Maps()->Shown().title, "Land cover 2001") << "not within the interval";
  form_->Results->Run_ended();
  EXPECT_EQ(form_->Results->Maps()->Shown().title, "Land cover 2002");
}

TEST_F(LiveViewTest, WithoutTheLiveViewTheEventsLeaveTheResultsAlone) {
  Write_small_run();
  Open_window();
  form_->Set_live_view(false);
  const QString shown = form_->Results->Maps()->Shown().title;
  form_->Run_started({"demand.in1", "region.fil", 2000, 2002, 2});
  form_->Year_started({1, 2});
  form_->Pass_done({1, 1, 1.0f, 1.0, 0, false});
  form_->Results->Charts()->Flush();
  form_->Maps_written({1, {"cov_all.1"}});
  EXPECT_EQ(form_->Results->Maps()->Shown().title, shown);
  EXPECT_EQ(form_->Results->Charts()->Convergence_year()->currentText(), "2002");
}

// The Olinda example run from the window twice, with the live view and
// without: every file written is the same, byte for byte (the log's time
// stamps aside).
TEST_F(LiveViewTest, RunWithTheLiveViewWritesTheSameFilesAsOneWithout) {
  const std::filesystem::path example(TERVANO_OLINDA_EXAMPLE);
  for (const char* run : {"live", "still"}) {
    std::filesystem::create_directory(dir_ / run);
    for (const auto& entry : std::filesystem::directory_iterator(example))
      std::filesystem::copy_file(entry.path(), dir_ / run / entry.path().filename());
  }
  auto run_in = [this](const char* run, bool live) {
    // Each run as the first of its program (the model's random numbers
    // start afresh).
    Reset_state();
    std::filesystem::current_path(dir_ / run);
    Open_window();
    form_->Set_live_view(live);
    Select(form_->FileListBox1, "region.fil");
    Select(form_->FileListBox2, "demand.in1");
    Run_with(form_->Button1);
    Close_program();
    form_ = nullptr;
  };
  run_in("live", true);
  run_in("still", false);
  std::filesystem::current_path(dir_);
  size_t compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "live")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(dir_ / "still" / name));
    std::string live = Read_file("live/" + name), still = Read_file("still/" + name);
    if (name == "log.fil") {
      live = Mask_times(live);
      still = Mask_times(still);
    }
    EXPECT_TRUE(live == still);
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<size_t>(
                          std::distance(std::filesystem::directory_iterator(dir_ / "still"), {})));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "live" / "cov_all.15"));
}

}  // namespace
}  // namespace tervano::testing
