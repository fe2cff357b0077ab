// The results followed during a run: the charts and the map take the
// run's events as they come, and a run followed so writes the same files
// as one that is not.
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "controls.h"
#include "input/main_parameters_reader.h"
#include "log_text.h"
#include "program.h"
#include "results_view.h"
#include "state/state.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

using LiveViewTest = WindowTest;

// The main.1 of the small run's log.
const char* const SMALL_RUN_MAIN =
    "2 1 1 1\n3 4\n1\n1000 2000\n0 1\n0.1 0.1\n0 5 10\n2000 2002\n0\n1\n0\n0\n0\n0\n";

// The event of a run that has read the folder's main.1.
RunStart Start_of_run() {
  const MainParameters main = Main_parameters_of(Read_file("main.1"), LARGE_CAPACITIES);
  return {"demand.in1", "region.fil", main.start_year, main.end_year, main.Years(), main};
}

TEST_F(LiveViewTest, ChartsAndMapFollowTheEventsOfARun) {
  Write_small_run();
  Write_file("main.1", SMALL_RUN_MAIN);
  std::filesystem::remove("cov_all.2");
  Open_window();
  Charts_view* charts = form_->Results->Charts();
  Map_view* maps = form_->Results->Maps();
  EXPECT_EQ(maps->Shown().title, "Land cover 2001");
  form_->Results->Set_follow_interval(0);  // every event drawn at once

  form_->Run_started(Start_of_run());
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
  Write_file("main.1", SMALL_RUN_MAIN);
  std::filesystem::remove("cov_all.2");
  Open_window();
  form_->Results->Set_follow_interval(60 * 60 * 1000);
  form_->Run_started(Start_of_run());
  Write_file("cov_all.2", Read_file("cov_all.1"));
  // The run's start shows the initial map: the earlier run's are not this run's.
  EXPECT_EQ(form_->Results->Maps()->Shown().title, "Land cover 2000");
  form_->Maps_written({2, {"cov_all.2"}});
  EXPECT_EQ(form_->Results->Maps()->Shown().title, "Land cover 2000") << "not within the interval";
  form_->Results->Run_ended();
  EXPECT_EQ(form_->Results->Maps()->Shown().title, "Land cover 2002");
}

// During a rerun in a folder that holds an earlier run's maps, the map
// offers the initial maps and the maps this run's events name, never the
// newest file on disk; its years are those of this run's main.1.
TEST_F(LiveViewTest, MapOffersOnlyTheMapsTheRunHasWritten) {
  Write_small_run();  // cov_all.1 and .2, age.1 of an earlier run from 2000
  std::string main1 = SMALL_RUN_MAIN;
  main1.replace(main1.find("2000 2002"), 9, "2010 2012");
  Write_file("main.1", main1);
  Open_window();
  Map_view* maps = form_->Results->Maps();
  form_->Results->Set_follow_interval(0);
  form_->Run_started(Start_of_run());
  EXPECT_EQ(maps->Run().Years(Map_kind::land_cover), std::vector<int>{0});
  EXPECT_TRUE(maps->Run().Years(Map_kind::age).empty());
  EXPECT_EQ(maps->Shown().title, "Land cover 2010");

  form_->Maps_written({1, {"cov_all.1", "prob1_1.1"}});
  EXPECT_EQ(maps->Run().Years(Map_kind::land_cover), (std::vector<int>{0, 1}));
  EXPECT_EQ(maps->Run().Types(Map_kind::probability), std::vector<int>{1});
  EXPECT_TRUE(maps->Run().Years(Map_kind::age).empty()) << "age.1 is the earlier run's";
  EXPECT_EQ(maps->Shown().title, "Land cover 2011");
  EXPECT_EQ(maps->Year_slider()->maximum(), 1);
}

// The same through a real rerun: while the second year iterates, the map
// shows the first year that this run wrote, though the folder holds the
// earlier run's second year.
TEST_F(LiveViewTest, RerunShowsOnlyItsOwnYearsWhileItWorks) {
  Write_study_area();
  Open_window();
  Run_with(form_->RunButton);
  ASSERT_TRUE(File_exists("cov_all.2"));
  const std::string earlier_year_2 = Read_file("cov_all.2");
  Write_file("demand.in1", "2\n6 6\n7 5\n20 0\n");  // year 2 cannot be met: it iterates
  form_->Results->Set_follow_interval(0);
  std::vector<int> years_offered;
  std::string shown;
  form_->at_messages = [&](int) {
    const int loading =
        static_cast<int>(std::count(form_->statuses.begin(), form_->statuses.end(), "Loading..."));
    // A pass of year 2: "Loading..." of the first run (3), then of this
    // run's entry, year 1 and year 2.
    if (loading < 6 || form_->statuses.back() == "Loading..." || !years_offered.empty()) return;
    years_offered = form_->Results->Maps()->Run().Years(Map_kind::land_cover);
    shown = form_->Results->Maps()->Shown().title.toStdString();
    form_->BitBtn1Click();
  };
  Run_with(form_->RunButton);
  EXPECT_EQ(years_offered, (std::vector<int>{0, 1}));
  EXPECT_EQ(shown, "Land cover 2001");
  EXPECT_EQ(Read_file("cov_all.2"), earlier_year_2) << "the stopped run never wrote year 2";
}

TEST_F(LiveViewTest, WithoutTheLiveViewTheEventsLeaveTheResultsAlone) {
  Write_small_run();
  Write_file("main.1", SMALL_RUN_MAIN);
  Open_window();
  form_->Set_live_view(false);
  const QString shown = form_->Results->Maps()->Shown().title;
  form_->Run_started(Start_of_run());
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
    std::filesystem::current_path(dir_ / run);
    Open_window();
    form_->Set_live_view(live);
    Select(form_->FileListBox1, "region.fil");
    Select(form_->FileListBox2, "demand.in1");
    Run_with(form_->RunButton);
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
