// The results views show their run's own results: the years and maps its
// log says it finished and how it ended, the cell area and unit of main.1,
// the initial year's areas, legends with the area and share of each class,
// the maps' coordinate system and a scale bar that tells the truth.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>

#include "charts_view.h"
#include "crs_name.h"
#include "files.h"
#include "input/main_parameters_reader.h"
#include "log_text.h"
#include "map_view.h"
#include "results_view.h"
#include "view_fixture.h"

namespace tervano::testing {
namespace {

class RunResultsTest : public TempDirTest {
 protected:
  void Open_maps() {
    empty_ = new QLabel("empty");
    maps_ = std::make_unique<Map_view>(empty_);
    maps_->resize(600, 400);
    maps_->Show_run(".");
    maps_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(maps_.get()));
  }
  void Open_charts() {
    charts_ = std::make_unique<Charts_view>();
    charts_->resize(1000, 400);
    charts_->Show_run(Run_results("."));
    charts_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(charts_.get()));
  }
  QStringList Convergence_years() const {
    QStringList years;
    for (int i = 0; i < charts_->Convergence_year()->count(); ++i)
      years << charts_->Convergence_year()->itemText(i);
    return years;
  }
  QString Area_axis() const {
    return charts_->Areas()->chart()->axes(Qt::Vertical).first()->titleText();
  }
  QLabel* empty_ = nullptr;
  std::unique_ptr<Map_view> maps_;
  std::unique_ptr<Charts_view> charts_;
};

// Ctrl-C in year 3 of a rerun: the maps of 2003 to 2015 on disk are the
// earlier run's, and neither the map nor the charts show them as this one's.
TEST_F(RunResultsTest, StoppedRerunShowsTheYearsItFinishedAndWhyItEnded) {
  Copy_olinda_run();
  Write_file("log.fil", Log_stopped_at_year_start(Read_file("log.fil"), 3));
  const QString why = "the run stopped in year 3 of 15; it finished the years 2001 to 2002";
  Open_maps();
  EXPECT_EQ(maps_->Shown().title, "Land cover 2002");
  EXPECT_EQ(maps_->Year_slider()->maximum(), 2);
  EXPECT_TRUE(maps_->Outcome_label()->isVisible());
  EXPECT_EQ(maps_->Outcome_label()->text(), why);
  maps_->Select(Map_kind::change);
  EXPECT_EQ(maps_->From_box()->count(), 3) << "2000 to 2002";
  maps_->Select(Map_kind::age);
  EXPECT_EQ(maps_->Shown().title, "Age 2002");

  Open_charts();
  EXPECT_EQ(charts_->Outcome_note()->text(), why);
  EXPECT_TRUE(charts_->Outcome_note()->isVisible());
  EXPECT_FALSE(charts_->Absence_note()->isVisible());
  ASSERT_EQ(charts_->Areas()->Allocated(0)->count(), 3);
  EXPECT_EQ(charts_->Areas()->Allocated(0)->at(2).x(), 2002);
  EXPECT_EQ(Convergence_years(), (QStringList{"2001", "2002"}));
  EXPECT_EQ(charts_->Convergence()->chart()->title(), "Convergence of 2002");
}

// A probability-maps-only run allocates nothing and rewrites log.fil: its
// probability maps show, the land cover of an earlier run does not, and the
// charts say plainly that there are none instead of empty axes.
TEST_F(RunResultsTest, ProbabilityMapsRunShowsItsMapsAndSaysThereAreNoCharts) {
  Write_small_run();
  const std::string log = Read_file("log.fil");
  Write_file("log.fil", log.substr(0, log.find("\n1         6.0")) +
                            "\n20002       6.0  -        5.0  -  0.480    -  0.530    -  20.00 "
                            "18.33 \n-- End of simulation at: 10:00:01.00 --\n..");
  Write_file("prob1_0.1", "0.1 0.2 0.3 0.4\n0.5 0.6 0.7 0.8\n0.9 1.0 0.0 -9999\n");
  Write_file("prob1_1.1", "0.9 0.8 0.7 0.6\n0.5 0.4 0.3 0.2\n0.1 0.0 1.0 -9999\n");
  Open_maps();
  EXPECT_EQ(maps_->Kind(), Map_kind::probability);
  EXPECT_EQ(maps_->Shown().title, "Probability of Forest, 2001");
  EXPECT_EQ(maps_->Type_box()->count(), 2);
  EXPECT_EQ(maps_->Outcome_label()->text(), "probability maps only: no allocation");
  maps_->Select(Map_kind::land_cover);
  EXPECT_EQ(maps_->Shown().title, "Land cover 2000") << "the initial map only";
  EXPECT_FALSE(maps_->Year_slider()->isEnabled());

  Open_charts();
  EXPECT_TRUE(charts_->Absence_note()->isVisible());
  EXPECT_TRUE(charts_->Absence_note()->text().contains("probability maps only"))
      << charts_->Absence_note()->text().toStdString();
  EXPECT_FALSE(charts_->Outcome_note()->isVisible()) << "the note says it once";
  EXPECT_FALSE(charts_->Areas()->isVisible());
  EXPECT_EQ(charts_->Convergence_year()->count(), 0);
}

// A run that failed before its first year finished nothing: the map shows
// the initial map with the reason, and the charts the reason alone.
TEST_F(RunResultsTest, RunThatFailedBeforeItsFirstYearSaysWhy) {
  Write_small_run();
  const std::string log = Read_file("log.fil");
  Write_file("log.fil", log.substr(0, log.find("__++__")) + "\n region.fil not found \n");
  Open_maps();
  EXPECT_EQ(maps_->Shown().title, "Land cover 2000");
  EXPECT_EQ(maps_->Outcome_label()->text(),
            "the run failed: region.fil not found; it finished no year");
  maps_->Select(Map_kind::age);
  EXPECT_TRUE(maps_->Shown().image.isNull()) << "age.1 is an earlier run's";

  Open_charts();
  EXPECT_TRUE(charts_->Absence_note()->isVisible());
  EXPECT_EQ(charts_->Absence_note()->text(),
            "No charts: the run failed: region.fil not found, before its first year.");
}

// The event of a run that has read this main.1, from 2000 to 2002.
RunStart Started_run(const std::string& main1) {
  return {"demand.in1", "region.fil", 2000, 2002, 2, Main_parameters_of(main1, LARGE_CAPACITIES)};
}

// A new run in the folder of a failed one: the failed run's record says
// nothing of the new run's maps, which the map follows as they come.
TEST_F(RunResultsTest, RunAfterAFailedOneFollowsItsNewMaps) {
  Write_small_run();
  const std::string log = Read_file("log.fil");
  Write_file("log.fil", log.substr(0, log.find("__++__")) + "\n region.fil not found \n");
  Results_view results(new QLabel("empty"));
  results.Set_follow_interval(0);
  EXPECT_EQ(results.Maps()->Shown().title, "Land cover 2000");
  results.Run_started(Started_run(
      "2 1 1 1\n3 4\n1\n1000 2000\n0 1\n0.1 0.1\n0 5 10\n2000 2002\n0\n1\n0\n0\n0\n0\n"));
  results.Maps_written({"cov_all.1", "age.1"});
  results.Maps_written({"cov_all.2", "age.2"});
  EXPECT_EQ(results.Maps()->Shown().title, "Land cover 2002");
  EXPECT_FALSE(results.Maps()->Outcome_label()->isVisibleTo(results.Maps()));
}

// The area unit and the cell area are main.1's, whether the charts come
// from a finished run's log or follow a run that has just started in a
// folder without one; the initial map's areas come first.
TEST_F(RunResultsTest, ChartsTakeTheUnitAndCellAreaOfMain1FromTheInitialYear) {
  Write_small_run();
  // Cells of 0.25 ha in main.1; the log of the run before says 1.
  Write_file("main.1",
             "2 1 1 1\n3 4\n0.25\n1000 2000\n0 1\n0.1 0.1\n0 5 10\n2000 2002\n0\n1\n0\n0\n0\n0\n");
  Open_charts();
  EXPECT_EQ(Area_axis(), "area (ha)");
  // cov_all.0 holds 6 forest and 5 crops cells.
  EXPECT_EQ(charts_->Areas()->Allocated(0)->at(0), QPointF(2000, 1.5));
  EXPECT_EQ(charts_->Areas()->Allocated(1)->at(0), QPointF(2000, 1.25));

  std::filesystem::remove("log.fil");
  Results_view results(new QLabel("empty"));
  results.Set_follow_interval(0);
  EXPECT_TRUE(results.Charts()->Absence_note()->text().startsWith("No charts: this folder"));
  results.Run_started(Started_run(Read_file("main.1")));
  results.Charts()->Flush();
  EXPECT_EQ(results.Charts()->Areas()->chart()->axes(Qt::Vertical).first()->titleText(),
            "area (ha)");
  EXPECT_EQ(results.Charts()->Areas()->Allocated(0)->at(0), QPointF(2000, 1.5));
  EXPECT_EQ(results.Charts()->Convergence()->chart()->title(), "Convergence");
}

// Small areas take ticks that tell them apart, never "1, 1, 1, 0, 0, 0".
TEST_F(RunResultsTest, AreaAxisLabelsSmallAreasWithDecimals) {
  Area_chart chart;
  chart.resize(600, 400);
  chart.Start({{0, "Forest", Qt::darkGreen}}, "ha");
  chart.Add_year(2000, {0.5}, {});
  chart.Add_year(2001, {0.75}, {0.75});
  auto* y = static_cast<QValueAxis*>(chart.chart()->axes(Qt::Vertical).first());
  QStringList labels;
  for (int i = 0; i < y->tickCount(); ++i)
    labels << QString::asprintf(y->labelFormat().toLatin1().constData(),
                                y->min() + i * (y->max() - y->min()) / (y->tickCount() - 1));
  EXPECT_EQ(labels.removeDuplicates(), 0) << labels.join(", ").toStdString();
}

// The legend gives each class's area in the unit of main.1 and its share
// of the cells it counts; cells where the cell area is unknown.
TEST_F(RunResultsTest, LegendsGiveTheAreaAndShareOfEachClass) {
  Write_small_run();
  Write_file("main.1",
             "2 1 1 1\n3 4\n0.25\n1000 2000\n0 1\n0.1 0.1\n0 5 10\n2000 2002\n0\n1\n0\n0\n0\n0\n");
  const Run_results run(".");
  QString error;
  const Rendered_map initial = run.Render(Map_kind::land_cover, 0, 0, 0, error);
  ASSERT_EQ(initial.legend.size(), 2u);
  EXPECT_EQ(Legend_text(initial, initial.legend[0]), "Forest  1.50 ha, 54.5 %");
  EXPECT_EQ(Legend_text(initial, initial.legend[1]), "Crops, irrigated  1.25 ha, 45.5 %");
  // Two of the 11 cells turned from forest to crops by 2002.
  const Rendered_map change = run.Render(Map_kind::change, 2, 0, 0, error);
  ASSERT_EQ(change.legend.size(), 2u);
  EXPECT_EQ(Legend_text(change, change.legend[0]),
            QString::fromUtf8("Forest \u2192 Crops, irrigated  0.50 ha, 18.2 %"));
  EXPECT_EQ(Legend_text(change, change.legend[1]), "unchanged  2.25 ha, 81.8 %");

  struct Case {
    double cell_area;
    QString text;
  };
  for (const Case& c : {Case{0, "Forest  6 cells, 54.5 %"}, Case{1, "Forest  6 ha, 54.5 %"},
                        Case{0.081225, "Forest  0.49 ha, 54.5 %"}}) {
    Rendered_map map = initial;
    map.cell_area = c.cell_area;
    EXPECT_EQ(Legend_text(map, map.legend[0]), c.text) << c.cell_area;
  }
}

TEST(CrsNameTest, NamesTheOutermostSystemOfAWktText) {
  struct Case {
    const char* wkt;
    const char* name;
    bool geographic;
  };
  const Case cases[] = {
      {"PROJCS[\"SIRGAS_2000_UTM_Zone_25S\",GEOGCS[\"GCS_SIRGAS_2000\",DATUM[\"D_SIRGAS_2000\"]]]",
       "SIRGAS_2000_UTM_Zone_25S", false},
      {"PROJCRS[\"SIRGAS 2000 / UTM zone 25S\",\n  BASEGEOGCRS[\"SIRGAS 2000\"]]",
       "SIRGAS 2000 / UTM zone 25S", false},
      {"GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\"]]", "GCS_WGS_1984", true},
      {"\xEF\xBB\xBF  GEOGCRS [ \"WGS 84\", DATUM[\"World Geodetic System 1984\"]]", "WGS 84",
       true},
      {"+proj=utm +zone=25 +south", "", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    const Crs_description crs = Describe_wkt(c.wkt);
    EXPECT_EQ(crs.name, c.name) << c.wkt;
    EXPECT_EQ(crs.geographic, c.geographic) << c.wkt;
  }
}

// The coordinate system of cov_all.prj shows below the map; a map in
// degrees gets no scale bar in metres.
TEST_F(RunResultsTest, MapShowsTheCoordinateSystemOfThePrjBesideTheMaps) {
  Write_small_run();
  Open_maps();
  EXPECT_EQ(maps_->Crs_label()->text(), "CRS: none (no cov_all.prj)");
  EXPECT_EQ(maps_->Shown().cell_side, 100);
  Write_file("cov_all.prj", "PROJCS[\"SIRGAS_2000_UTM_Zone_25S\",GEOGCS[\"GCS_SIRGAS_2000\"]]\n");
  maps_->Show_run(".");
  EXPECT_EQ(maps_->Crs_label()->text(), "CRS: SIRGAS_2000_UTM_Zone_25S");
  Write_file("cov_all.prj", "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\"]]\n");
  maps_->Show_run(".");
  EXPECT_EQ(maps_->Crs_label()->text(), "CRS: GCS_WGS_1984");
  EXPECT_EQ(maps_->Shown().cell_side, 0);
  Write_file("cov_all.prj", "not a coordinate system\n");
  maps_->Show_run(".");
  EXPECT_EQ(maps_->Crs_label()->text(), "CRS: cov_all.prj names none that can be read");
}

// The black half of the scale bar on screen, in pixels: it begins 12
// pixels from the left edge, 30 - 8 above the bottom.
int Black_half_of_scale_bar(const QImage& canvas) {
  const int y = canvas.height() - 30 + 8 + 2;
  int black = 0;
  for (int x = 12; x < canvas.width() && canvas.pixelColor(x, y) == Qt::black; ++x) ++black;
  return black;
}

// Whether a length is 1, 2 or 5 times a power of ten, within `tolerance`.
bool Is_round_length(double metres, double tolerance) {
  const double power = std::pow(10.0, std::floor(std::log10(metres)));
  for (double step : {1.0, 2.0, 5.0, 10.0})
    if (std::fabs(metres - step * power) <= tolerance) return true;
  return false;
}

// On screen, the scale bar measures a round length at the zoom of the
// moment (the cells are 100 m), within a third of the map's width.
TEST_F(RunResultsTest, ScaleBarOnTheMapMeasuresARoundLengthAtAnyZoom) {
  Write_small_run();
  Open_maps();
  Map_canvas* canvas = maps_->Canvas();
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    const QImage picture = canvas->grab().toImage();
    const int half = Black_half_of_scale_bar(picture);
    ASSERT_GT(half, 2);
    const double metres_per_pixel = 100 / canvas->Zoom();
    // The bar's two halves differ by a pixel at most.
    EXPECT_TRUE(Is_round_length(2 * half * metres_per_pixel, 1.5 * metres_per_pixel))
        << 2 * half * metres_per_pixel << " m";
    EXPECT_LE(2 * half, canvas->width() / 3 + 1);
    const QPointF at(canvas->width() / 2.0, canvas->height() / 2.0);
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
  }
}

}  // namespace
}  // namespace tervano::testing
