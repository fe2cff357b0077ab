// The views of an ensemble folder: its manifest, maps and tables read, the
// summary maps on their fixed ramps, the envelope chart's series, the
// window's tab, and tervano-report of a real ensemble of tervano-ensemble.
#include "ensemble_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <filesystem>

#include "child_process.h"
#include "controls.h"
#include "ensemble_folder.h"
#include "ensemble_report.h"
#include "results_view.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;
using EnsembleViewTest = TempDirTest;

constexpr const char* HEADER =
    "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -9999\n";

// An ensemble of three members (0 failed, 1 and 2 finished) of a 2 x 2
// area of two types over two years, as tervano-ensemble --every-year
// leaves it, and the study folder with its classes.
void Write_ensemble() {
  fs::create_directories("study");
  Write_file("study/main.1",
             "2 1 1 1\n2 2\n1\n0 0\n0 1\n0 0\n0 0.5 1.0\n2000 2002\n0\n1\n0\n0\n0\n0\n");
  Write_file("study/classes.csv", "type,name,colour\n0,Forest,#1b7837\n1,Town,#d55e00\n");
  fs::create_directories("ens/member-1");
  fs::create_directories("ens/member-2");
  Write_file("ens/manifest.json",
             R"({"program": "tervano-ensemble", "members": [
                 {"index": 0, "status": "failed"}, {"index": 1, "status": "finished"},
                 {"index": 2, "status": "finished"}]})");
  for (const char* year : {"1", "2"}) {
    Write_file(std::string("ens/frequency_0.") + year,
               std::string(HEADER) + "0.000000\n 0.500000\n 1.000000\n -9999.000000\n ");
    Write_file(std::string("ens/frequency_1.") + year,
               std::string(HEADER) + "1.000000\n 0.500000\n 0.000000\n -9999.000000\n ");
    Write_file(std::string("ens/change_frequency.") + year,
               std::string(HEADER) + "0.000000\n 0.500000\n 0.000000\n -9999.000000\n ");
    Write_file(std::string("ens/entropy.") + year,
               std::string(HEADER) + "0.000000\n 1.500000\n 0.000000\n -9999.000000\n ");
  }
  Write_file("ens/areas.csv",
             "year,index,region,type,members,demand,minimum,lower_quartile,median,"
             "upper_quartile,maximum\n"
             "2000,0,0,0,2,2.0000,2.0000,2.0000,2.0000,2.0000,2.0000\n"
             "2000,0,0,1,2,1.0000,1.0000,1.0000,1.0000,1.0000,1.0000\n"
             "2001,1,0,0,2,1.5000,1.0000,1.2500,1.5000,1.7500,2.0000\n"
             "2001,1,0,1,2,1.5000,1.0000,1.2500,1.5000,1.7500,2.0000\n"
             "2002,2,0,0,2,,1.0000,1.0000,1.0000,1.0000,1.0000\n"
             "2002,2,0,1,2,,2.0000,2.0000,2.0000,2.0000,2.0000\n");
  Write_file("ens/agreement.csv",
             "member_a,member_b,agreement,kappa,figure_of_merit\n"
             "1,2,0.5,0.200000,0.500000\n1,3,1.0,,\n2,3,0.5,0.600000,0.100000\n");
}

TEST_F(EnsembleViewTest, FolderReadsTheManifestTheMapsAndTheTables) {
  Write_ensemble();
  EXPECT_FALSE(Is_ensemble_folder("study"));
  ASSERT_TRUE(Is_ensemble_folder("ens"));
  const Ensemble_folder ensemble("ens", "study");
  EXPECT_EQ(ensemble.Members(), 3);
  EXPECT_EQ(ensemble.Finished(), 2);
  EXPECT_EQ(ensemble.Failed(), 1);
  EXPECT_EQ(ensemble.Years(Summary_kind::change_frequency), (std::vector<int>{1, 2}));
  EXPECT_EQ(ensemble.Years(Summary_kind::frequency, 1), (std::vector<int>{1, 2}));
  EXPECT_EQ(ensemble.Frequency_types(), (std::vector<int>{0, 1}));
  ASSERT_EQ(ensemble.Classes().size(), 2u);
  EXPECT_EQ(ensemble.Classes()[1].name, "Town");

  const std::vector<Envelope_point>& points = ensemble.Envelopes();
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[2].year, 2001);
  EXPECT_EQ(points[2].index, 1);
  EXPECT_EQ(points[2].members, 2);
  EXPECT_EQ(points[2].demand, 1.5);
  EXPECT_EQ(points[2].five, (std::array<double, 5>{1, 1.25, 1.5, 1.75, 2}));
  EXPECT_FALSE(points[4].demand.has_value());  // no demand for the year

  // Pairs without a figure are left out of its spread.
  ASSERT_TRUE(ensemble.Kappa());
  EXPECT_EQ(ensemble.Kappa()->pairs, 2);
  EXPECT_DOUBLE_EQ(ensemble.Kappa()->low, 0.2);
  EXPECT_DOUBLE_EQ(ensemble.Kappa()->median, 0.4);
  EXPECT_DOUBLE_EQ(ensemble.Figure_of_merit()->high, 0.5);
}

TEST_F(EnsembleViewTest, SharesTakeTheFixedRampAndEntropyRisesFromZero) {
  Write_ensemble();
  const Ensemble_folder ensemble("ens", "study");
  QString error;
  const Rendered_map share = ensemble.Render(Summary_kind::frequency, 2, 0, error);
  ASSERT_FALSE(share.image.isNull()) << error.toStdString();
  EXPECT_EQ(share.title, "Share Forest, year 2");
  ASSERT_TRUE(share.ramp);
  EXPECT_EQ(share.ramp->low, 0);
  EXPECT_EQ(share.ramp->high, 1);
  EXPECT_EQ(share.image.pixelColor(0, 0), Ramp_colour(0));
  EXPECT_EQ(share.image.pixelColor(1, 0), Ramp_colour(0.5));
  EXPECT_EQ(share.image.pixelColor(0, 1), Ramp_colour(1));
  EXPECT_EQ(share.image.pixelColor(1, 1).alpha(), 0) << "no data is left transparent";

  // A change frequency of at most 0.5 is still drawn on 0 to 1.
  const Rendered_map changed = ensemble.Render(Summary_kind::change_frequency, 1, 0, error);
  EXPECT_EQ(changed.image.pixelColor(1, 0), Ramp_colour(0.5));
  const Rendered_map entropy = ensemble.Render(Summary_kind::entropy, 2, 0, error);
  EXPECT_EQ(entropy.ramp->low, 0);
  EXPECT_EQ(entropy.ramp->high, 1.5);
  EXPECT_EQ(entropy.image.pixelColor(1, 0), Ramp_colour(1));
}

// An ensemble gathered before every task had run lists only the members
// that ran: its size is that of its options.
TEST_F(EnsembleViewTest, MembersAreTheEnsemblesSizeNotTheMembersListed) {
  Write_ensemble();
  Write_file("ens/manifest.json", R"({"program": "tervano-ensemble", "options": {"members": 4},
      "members": [{"index": 1, "status": "finished"}, {"index": 2, "status": "failed"}]})");
  const Ensemble_folder ensemble("ens", "study");
  EXPECT_EQ(ensemble.Members(), 4);
  EXPECT_EQ(ensemble.Finished(), 1);
  EXPECT_EQ(ensemble.Failed(), 1);
}

// A summary map whose header names a no-data value of its own (a folder
// made by hand or by another tool) leaves those cells blank, as a run's map does.
TEST_F(EnsembleViewTest, AMapsOwnNoDataValueIsLeftBlank) {
  Write_ensemble();
  Write_file("ens/frequency_1.2",
             "ncols 2\nnrows 2\nxllcenter 50\nyllcenter 50\ncellsize 100\nNODATA_value -1\n"
             "1.0 0.5\n0.0 -1\n");
  const Ensemble_folder ensemble("ens", "study");
  QString error;
  const Rendered_map share = ensemble.Render(Summary_kind::frequency, 2, 1, error);
  ASSERT_FALSE(share.image.isNull()) << error.toStdString();
  EXPECT_EQ(share.image.pixelColor(0, 1), Ramp_colour(0));
  EXPECT_EQ(share.image.pixelColor(1, 1).alpha(), 0);
}

TEST_F(EnsembleViewTest, EnvelopeChartDrawsTheFiveNumbersAndTheDemand) {
  Write_ensemble();
  const Ensemble_folder ensemble("ens", "study");
  std::vector<Envelope_point> forest;
  for (const Envelope_point& p : ensemble.Envelopes())
    if (p.type == 0) forest.push_back(p);
  Envelope_chart chart;
  chart.Show(ensemble.Classes()[0], 0, false, forest, "ha");
  EXPECT_EQ(chart.Full_range()->lowerSeries()->points(),
            (QList<QPointF>{{2000, 2}, {2001, 1}, {2002, 1}}));
  EXPECT_EQ(chart.Quartile_range()->upperSeries()->points(),
            (QList<QPointF>{{2000, 2}, {2001, 1.75}, {2002, 1}}));
  EXPECT_EQ(chart.Median()->points(), (QList<QPointF>{{2000, 2}, {2001, 1.5}, {2002, 1}}));
  EXPECT_EQ(chart.Demand()->points(), (QList<QPointF>{{2000, 2}, {2001, 1.5}}));

  // Minus the demand: the years without one have nothing to subtract from.
  chart.Show(ensemble.Classes()[0], 0, false, forest, "ha", true);
  EXPECT_EQ(chart.Full_range()->upperSeries()->points(), (QList<QPointF>{{2000, 0}, {2001, 0.5}}));
  EXPECT_EQ(chart.Demand()->points(), (QList<QPointF>{{2000, 0}, {2001, 0}}));
}

TEST_F(EnsembleViewTest, WindowTabShowsTheChangeAndTheTypeThatMovesMost) {
  Write_ensemble();
  Results_view results(new QLabel("empty"));
  EXPECT_FALSE(results.Show_ensemble("study", "study"));
  EXPECT_EQ(results.Ensemble(), nullptr);
  ASSERT_TRUE(results.Show_ensemble("ens", "study"));
  ASSERT_TRUE(results.Show_ensemble("ens", "study"));  // the same tab again
  EXPECT_EQ(results.count(), 5);
  Ensemble_view* view = results.Ensemble();
  EXPECT_EQ(results.currentWidget(), view);

  EXPECT_EQ(view->Map_choice()->count(), 4);  // two types, change, entropy
  EXPECT_EQ(view->Map_choice()->currentText(), "Share changed from the initial map");
  EXPECT_EQ(view->Year_choice()->count(), 2);
  EXPECT_EQ(view->Year_choice()->currentText(), "year 2");
  EXPECT_FALSE(view->Picture()->pixmap().isNull());
  EXPECT_NE(view->Summary()->text().indexOf("3 members, 2 finished, 1 failed"), -1);
  // Both types move by one cell area; the first found is shown.
  EXPECT_EQ(view->Type_choice()->currentText(), "Forest");
  view->Type_choice()->setCurrentIndex(1);
  EXPECT_EQ(view->Chart()->Median()->points().back(), QPointF(2002, 2));
  view->Minus_demand()->setChecked(true);
  EXPECT_EQ(view->Chart()->Median()->points().back(), QPointF(2001, 0));
}

using EnsembleWindowTest = WindowTest;

// File > Open ensemble folder...: the tab shows the ensemble, the study area
// open in the window naming its types.
TEST_F(EnsembleWindowTest, FileMenuOpensAnEnsembleFolderInItsTab) {
  Write_ensemble();
  Open_window();
  EXPECT_EQ(form_->OpenEnsemble1->text(), "Open ensemble folder...");
  ASSERT_TRUE(form_->Open_folder("study"));
  ASSERT_TRUE(form_->Open_ensemble("../ens"));
  EXPECT_EQ(form_->Results->currentWidget(), form_->Results->Ensemble());
  EXPECT_EQ(form_->Results->Ensemble()->Type_choice()->itemText(1), "Town");
  EXPECT_TRUE(form_->bbar->Simple_text().contains("ens"));

  EXPECT_FALSE(form_->Open_ensemble("."));
  EXPECT_TRUE(form_->bbar->Simple_text().contains("no manifest.json"));
}

// An area whose years are no calendar years names its pictures "..._year_2.png".
TEST_F(EnsembleViewTest, ReportNamesNoPictureWithABlank) {
  Write_ensemble();
  std::string main = Read_file("study/main.1");
  main.replace(main.find("2000 2002"), 9, "0 2");
  Write_file("study/main.1", main);
  const ProgramEnd report =
      Run_program({TERVANO_REPORT_PROGRAM, Words("-q --study study ens")}, 120);
  ASSERT_EQ(report.status, 0) << report.err;
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator("ens/report")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
    pictures += entry.path().extension() == ".png";
  }
  EXPECT_TRUE(fs::exists("ens/report/change_frequency_year_2.png"));
  EXPECT_GT(pictures, 0);
}

// A real ensemble: three members of Olinda over three years.
TEST_F(EnsembleViewTest, ReportProgramDrawsEveryMapAndEnvelopeOfAnEnsemble) {
  fs::copy(TERVANO_OLINDA_EXAMPLE, "study", fs::copy_options::recursive);
  std::string main = Read_file("study/main.1");
  main.replace(main.find("2000 2015"), 9, "2000 2003");
  Write_file("study/main.1", main);
  const ProgramEnd ensemble =
      Run_program({TERVANO_ENSEMBLE_PROGRAM,
                   Words("-q -C study -n 3 --jobs 3 -o ../ens demand.in1 region.fil")},
                  120);
  ASSERT_EQ(ensemble.status, 0) << ensemble.err;

  const ProgramEnd report =
      Run_program({TERVANO_REPORT_PROGRAM, Words("-q --study study ens")}, 120);
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string html = Read_file("ens/report/index.html");
  size_t images = 0;
  for (size_t at = html.find("<img src=\""); at != std::string::npos;
       at = html.find("<img src=\"", at + 1)) {
    const size_t start = at + 10;
    const std::string name = html.substr(start, html.find('"', start) - start);
    EXPECT_TRUE(fs::exists(fs::path("ens/report") / name)) << name;
    ++images;
  }
  EXPECT_EQ(images, 5 + 2 + 5 * 2u);  // frequencies, change and entropy; envelopes twice
  EXPECT_NE(html.find("3 members: 3 finished, 0 failed"), std::string::npos);
  EXPECT_NE(html.find("built-up"), std::string::npos);
  const QImage frequency("ens/report/frequency_1_2003.png");
  EXPECT_GT(frequency.width(), 110 * 4);

  // A folder with a manifest but no summaries: one line, status 1.
  fs::create_directories("empty");
  Write_file("empty/manifest.json", "{\"members\": []}");
  const ProgramEnd none = Run_program({TERVANO_REPORT_PROGRAM, {"empty"}});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no summaries"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace tervano::testing
