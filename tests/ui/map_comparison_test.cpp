// The comparison of two maps: linked zoom and pan, the swipe, the refusal
// of maps of different sizes, and the figures, which are tervano-validate's.
#include "map_comparison.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>

#include "child_process.h"
#include "cover_map_files.h"
#include "files.h"
#include "gdal_support.h"
#include "results_view.h"
#include "view_fixture.h"

namespace tervano::testing {
namespace {

// Each test gets a fresh object of this class. The run must lie in the current folder before
// Open(), because Open() shows the run at "." and the sides then hold its maps.
class MapComparisonTest : public TempDirTest {
 protected:
  // The size is set before the window is shown, so the pixel positions used by the tests belong to
  // a settled layout. A failed ASSERT in here ends Open() alone, not the test that called it.
  void Open() {
    view_ = std::make_unique<Map_comparison>();
    view_->resize(900, 500);
    view_->Show_run(".");
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  }
  // Null until Open() has run, so a test calls Open() before it touches the view.
  std::unique_ptr<Map_comparison> view_;
};

// The point of the map (in cells) at the middle of a view.
QPointF Middle_of_view(const Map_canvas& canvas) {
  // Inverts widget = origin + cell * zoom. With a width of 400, an origin at x 40 and a zoom of
  // 20, the middle is (200 - 40) / 20 = 8 cells from the map's left edge.
  return (QPointF(canvas.width() / 2.0, canvas.height() / 2.0) - canvas.Origin()) / canvas.Zoom();
}

// The angle of 240 is two notches of 120 in Qt's units, and its positive sign is the direction
// that the tests expect to zoom in. sendEvent() delivers at once, so the new zoom can be read as
// soon as this returns.
void Wheel(Map_canvas* canvas, QPointF at) {
  QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &wheel);
}

// The move is built by hand to carry the right button state: no button caused it, but the left one
// is held. The canvas sees a press, one move and a release, all delivered before this returns.
void Drag(Map_canvas* canvas, QPoint from, QPoint to) {
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
}

// The middles are compared rather than the origins, because canvases of different widths show the
// same place from different origins. The middle comes out of a subtraction and a division, hence
// the small tolerance.
void Expect_same_view(const Map_canvas& leader, const Map_canvas& follower) {
  EXPECT_DOUBLE_EQ(follower.Zoom(), leader.Zoom());
  EXPECT_NEAR(Middle_of_view(follower).x(), Middle_of_view(leader).x(), 1e-9);
  EXPECT_NEAR(Middle_of_view(follower).y(), Middle_of_view(leader).y(), 1e-9);
}

// Both directions of the link are tried first, then the handing on of the view from one mode to
// the next: left map, swipe, change map and back to the two sides.
TEST_F(MapComparisonTest, ZoomAndPanOfEitherSideAreFollowedByTheOther) {
  Write_small_run();
  Open();
  Map_canvas* left = view_->Left_canvas();
  Map_canvas* right = view_->Right_canvas();
  // The zoom the view opens with. It stays the fitted zoom for the whole test because the window
  // is not resized.
  const double fitted = left->Zoom();
  for (auto [leader, follower] : {std::pair{left, right}, {right, left}}) {
    SCOPED_TRACE(leader == left ? "the left map leads" : "the right map leads");
    const QPointF before = Middle_of_view(*leader);
    // The corner cell lies off the middle of the map, so the follower could agree in zoom and
    // still show another place. Expect_same_view() therefore checks both.
    Wheel(leader, leader->Centre_of(0, 0));
    EXPECT_GT(leader->Zoom(), fitted);
    Expect_same_view(*leader, *follower);
    Drag(leader, QPoint(200, 200), QPoint(170, 220));
    // Shows that the drag moved the leader at all. Without this, two canvases that both ignored
    // the drag would still agree and pass.
    EXPECT_NE(Middle_of_view(*leader), before);
    Expect_same_view(*leader, *follower);
    // The double click brings back the fitted zoom, which the second turn of the loop also relies
    // on: its first check wants a zoom greater than the fitted one after the wheel.
    QTest::mouseDClick(leader, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(leader->Zoom(), fitted);
    Expect_same_view(*leader, *follower);
  }
  // Zooms away from the fitted view before the mode changes. Otherwise a canvas that merely fitted
  // its own map on being shown could match by chance.
  Wheel(left, left->Centre_of(2, 3));
  view_->Set_mode(Map_comparison::Mode::swipe);
  Expect_same_view(*left, *view_->Swipe());
  // Panning the swipe gives it a view that the left map does not have, so the change map must take
  // its view from the canvas shown last.
  Drag(view_->Swipe(), QPoint(300, 100), QPoint(340, 130));
  view_->Set_mode(Map_comparison::Mode::change);
  Expect_same_view(*view_->Swipe(), *view_->Change_canvas());
  view_->Set_mode(Map_comparison::Mode::side_by_side);
  // The left map has kept its old view while the other modes were shown. It must now take the
  // change map's, and the right map must follow it.
  Expect_same_view(*view_->Change_canvas(), *left);
  Expect_same_view(*left, *right);
}

// One pixel, the middle of cell (0, 1), is watched while the line moves. With the line to its
// right the pixel belongs to the left map and is Forest; with the line to its left it shows Crops.
TEST_F(MapComparisonTest, SwipeShowsTheLeftMapLeftOfTheLineAndTheRightMapRightOfIt) {
  Write_small_run();  // row 0, column 1: Forest in 2000, Crops in 2002
  Open();
  // The expected colours hold only for these two years, so the test stops here if the view opened
  // on others.
  ASSERT_EQ(view_->Left()->Year(), 0);
  ASSERT_EQ(view_->Right()->Year(), 2);
  view_->Set_mode(Map_comparison::Mode::swipe);
  Swipe_canvas* swipe = view_->Swipe();
  const QPoint cell = swipe->Centre_of(0, 1).toPoint();
  const QColor forest("#1b7837"), crops("#dfc27d");
  const struct {
    // Six pixels either side of the cell's middle is more than the one pixel of slack allowed for
    // the slider. The last two cases put the line at the edges, where a single map fills the
    // canvas.
    int line_x;
    QColor expected;
  } cases[] = {{cell.x() + 6, forest}, {cell.x() - 6, crops}, {swipe->width(), forest}, {0, crops}};
  for (const auto& c : cases) {
    SCOPED_TRACE("swipe line at x " + std::to_string(c.line_x));
    // The slider counts thousandths of the canvas width. For a width of 800 and a line at 206 this
    // gives 257.5, rounded to 258, which puts the line at 206.4.
    view_->Swipe_slider()->setValue(
        static_cast<int>(std::lround(1000.0 * c.line_x / swipe->width())));
    ASSERT_NEAR(swipe->Swipe_x(), c.line_x, 1);
    EXPECT_EQ(swipe->grab().toImage().pixelColor(cell), c.expected);
  }
}

// The right side is given one unsuitable file after another while the left keeps the map of 2000.
// The last step chooses a map that fits, to show that a refusal does not stick.
TEST_F(MapComparisonTest, MapsThatCannotBeComparedAreRefusedWithTheReason) {
  Write_small_run();
  const std::string header =
      "ncols 6\nnrows 5\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  Write_file("wide.asc", header +
                             "0 0 1 1 0 0\n0 0 1 1 0 0\n0 0 1 1 0 0\n0 0 1 1 0 0\n"
                             "0 0 1 1 0 0\n");
  // The grid is the run's own 3 rows by 4 columns, so the size check passes. The codes 7 and 8 do
  // not occur in the run, which has 0 and 1.
  Write_file("other_legend.asc",
             "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n"
             "7 7 8 8\n7 7 8 8\n7 7 8 8\n");
  Write_file("notes.txt", "no map here\n");
  Open();
  const struct {
    const char* file;
    // Compared with the start of the message only, so "Right: " checks which side is blamed and
    // leaves the reader's own wording free.
    QString problem;
    bool maps_drawn;
  } cases[] = {
      {"wide.asc",
       "The maps differ in size: Land cover 2000 has 3 rows and 4 columns, wide.asc has 5 and 6. "
       "Compare maps of the same grid (resample one first).",
       false},
      {"notes.txt", "Right: ", false},
      // tervano-validate's own refusal; the maps are still shown.
      {"other_legend.asc",
       "Land cover 2000 and other_legend.asc share no code on the cells compared", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    view_->Right()->Show_file(c.file);
    EXPECT_TRUE(view_->Problem()->isVisible());
    EXPECT_TRUE(view_->Problem()->text().startsWith(c.problem))
        << view_->Problem()->text().toStdString();
    // The window opened on a pair that could be compared. Its figures and table rows must go, or
    // they would stand beside maps they do not describe.
    EXPECT_FALSE(view_->Figures());
    EXPECT_EQ(view_->Measures()->rowCount(), 0);
    // Cell_at() returns whether the point lies on a cell, which tells whether a map is drawn
    // there. The row and column it fills in are not used.
    int row = 0, col = 0;
    EXPECT_EQ(view_->Left_canvas()->Cell_at(view_->Left_canvas()->rect().center(), row, col),
              c.maps_drawn);
  }
  view_->Right()->Show_run(".", 1);
  EXPECT_FALSE(view_->Problem()->isVisible());
  EXPECT_TRUE(view_->Figures());
}

// The label must read the same whichever canvas the pointer is on, with the left map named first.
// Cell (2, 3) holds no data, which is shown in words and not as a code.
TEST_F(MapComparisonTest, PointerNamesTheCellInBothMaps) {
  Write_small_run();
  Open();
  for (Map_canvas* canvas : {view_->Left_canvas(), view_->Right_canvas()}) {
    QTest::mouseMove(canvas, canvas->Centre_of(0, 1).toPoint());
    EXPECT_EQ(
        view_->Pointer_label()->text(),
        "Land cover 2000: 0 Forest    Land cover 2002: 1 Crops, irrigated    row 0, column 1");
    QTest::mouseMove(canvas, canvas->Centre_of(2, 3).toPoint());
    EXPECT_EQ(view_->Pointer_label()->text(),
              "Land cover 2000: no data    Land cover 2002: no data    row 2, column 3");
  }
}

// The land-cover map of a file as a GeoTIFF of 32-bit codes.
void Write_geotiff(const std::string& file, const analysis::CodeMap& map) {
  // GDAL finds a driver by name only once its drivers are registered, so this comes before the
  // lookup.
  gis::Start_gdal();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  // The dataset is closed when this pointer goes out of scope. That writes out what GDAL still
  // holds, so the file is complete when the function returns.
  GDALDatasetUniquePtr tiff(
      driver->Create(file.c_str(), map.cols, map.rows, 1, GDT_Int32, nullptr));
  ASSERT_TRUE(tiff);
  tiff->GetRasterBand(1)->SetNoDataValue(-9999);
  // RasterIO() takes a pointer to non-const data even for writing, and the map is const, so the
  // cells are copied first.
  std::vector<std::int32_t> cells = map.cells;
  ASSERT_EQ(tiff->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, map.cols, map.rows, cells.data(),
                                             map.cols, map.rows, GDT_Int32, 0, 0),
            CE_None);
}

// The figure as the report writes it, kept with its table item.
QJsonValue Written(const QTableWidgetItem* item) {
  // The unrounded value behind the item is compared, since its text has been cut to a few
  // decimals.
  return QJsonValue::fromVariant(item->data(Qt::UserRole));
}

// Finds a column by the report's key, not by its displayed heading. Gives -1 for a key without a
// column, which the caller must check before asking for an item.
int Column_of(const QTableWidget* table, const QString& key) {
  for (int col = 0; col < table->columnCount(); ++col)
    if (table->horizontalHeaderItem(col)->data(Qt::UserRole).toString() == key) return col;
  return -1;
}

// An equal number of rows and a match for each row's key together show that the table neither
// lacks a measure nor adds one. Values are compared without tolerance.
void Expect_figures_of(const QJsonObject& report, const Map_comparison& view) {
  const QJsonObject measures = report["measures"].toObject();
  const QTableWidget* table = view.Measures();
  ASSERT_EQ(table->rowCount(), measures.size());
  for (int row = 0; row < table->rowCount(); ++row) {
    const QString key = table->item(row, 0)->data(Qt::UserRole).toString();
    ASSERT_TRUE(measures.contains(key)) << key.toStdString();
    EXPECT_EQ(Written(table->item(row, 1)), measures[key]) << key.toStdString();
    // Named and in its unit, as the Validation tab shows it.
    if (key == "agreement") {
      // The item keeps the fraction while its text is a percentage: 0.8125 is shown as "81.25 %".
      EXPECT_EQ(table->item(row, 0)->text(), "Agreement");
      EXPECT_EQ(table->item(row, 1)->text(),
                QString::number(100 * measures[key].toDouble(), 'f', 2) + " %");
    }
  }
  const QJsonArray per_type = report["per_type"].toArray();
  const QTableWidget* types = view.Per_type();
  ASSERT_EQ(types->rowCount(), per_type.size());
  // Rows are matched by position, so the table must list the types in the report's order. The
  // inner loop follows the report's keys; a column that the report lacks would go unnoticed.
  for (int row = 0; row < types->rowCount(); ++row) {
    const QJsonObject figures = per_type[row].toObject();
    for (const QString& key : figures.keys()) {
      // The window names the types as its legend does (tervano-validate
      // from classes.csv alone): a label, not a figure.
      if (key == "name") continue;
      const int col = Column_of(types, key);
      // Column -1 has no item, and Written() would then follow a null pointer, so the check has to
      // stop the function.
      ASSERT_GE(col, 0) << key.toStdString();
      EXPECT_EQ(Written(types->item(row, col)), figures[key]) << key.toStdString();
    }
  }
}

// Each pair is chosen in the window and also given to the program as files; the program's JSON is
// what the window's tables must hold.
TEST_F(MapComparisonTest, FiguresAreThoseOfTervanoValidateForThePair) {
  Copy_olinda_run();
  std::filesystem::create_directory("other");
  for (const char* file : {"log.fil", "cov_all.0"})
    std::filesystem::copy_file(file, std::filesystem::path("other") / file);
  // The second run's year 15 is really the map of year 9, so that the same year of two runs need
  // not be the same map.
  std::filesystem::copy_file("cov_all.9", "other/cov_all.15");
  analysis::CodeMap observed = gis::Read_cover_map("cov_all.12", nullptr);
  // Changes every 37th cell: an even index becomes type 1 and an odd one no data, so cell 0 is 1,
  // cell 37 is empty and cell 74 is 1 again. The file thus has gaps that the run's map may not
  // have.
  for (std::size_t cell = 0; cell < observed.cells.size(); cell += 37)
    observed.cells[cell] = cell % 2 ? analysis::NO_DATA : 1;
  Write_geotiff("observed.tif", observed);
  // A run whose outputs have a folder of their own (--out runs/a).
  std::filesystem::create_directories("runs/a");
  // No cov_all.0 is copied here. The last case asks for year 0 with these outputs, so the initial
  // map has to come from the study folder.
  std::filesystem::copy_file("log.fil", "runs/a/log.fil");
  std::filesystem::copy_file("cov_all.5", "runs/a/cov_all.15");
  Open();

  // The order of the cases matters, because a choice may change one side only. The first relies on
  // the year 0 that Open() left on the left side, and the third on the year 15 that the second put
  // there.
  const struct {
    const char* pair;
    std::function<void()> choose;
    std::vector<std::string> files;
  } cases[] = {
      {"two years of a run",
       [&] { view_->Right()->Show_run(".", 15); },
       {"cov_all.0", "cov_all.15"}},
      {"the same year of two runs",
       [&] {
         view_->Left()->Show_run(".", 15);
         view_->Right()->Show_run("other", 15);
       },
       {"cov_all.15", "other/cov_all.15"}},
      {"a run and an observed GeoTIFF",
       [&] { view_->Right()->Show_file("observed.tif"); },
       {"cov_all.15", "observed.tif"}},
      {"a run with its outputs in a folder of their own, and its initial map",
       [&] {
         view_->Left()->Show_run(".", 15, "runs/a");
         view_->Right()->Show_run(".", 0, "runs/a");
       },
       {"--out", "runs/a", "cov_all.15", "cov_all.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pair);
    c.choose();
    ASSERT_TRUE(view_->Figures()) << view_->Problem()->text().toStdString();
    // The report by its whole name: with --out it would go into the outputs' folder.
    const std::string report = (std::filesystem::current_path() / "pair").string();
    std::vector<std::string> arguments = {"-report", report};
    arguments.insert(arguments.end(), c.files.begin(), c.files.end());
    const ProgramEnd end = Run_program(ProgramCall(TERVANO_VALIDATE_PROGRAM, arguments));
    // The same report name serves each case. Stopping on a failed program keeps the report of the
    // case before from being read as this one's.
    ASSERT_EQ(end.status, 0) << end.err;
    const QJsonDocument figures =
        QJsonDocument::fromJson(QByteArray::fromStdString(Read_file(report + ".json")));
    Expect_figures_of(figures.object(), *view_);
  }
}

TEST_F(MapComparisonTest, IsATabOfTheResultsOnTheRunsFirstAndLastYears) {
  Copy_olinda_run();
  Results_view results(new QLabel("empty"));
  // indexOf() gives -1 for a widget that is not one of the tabs, hence the check before its text
  // is read.
  const int tab = results.indexOf(results.Comparison());
  ASSERT_GE(tab, 0);
  EXPECT_EQ(results.tabText(tab), "Compare");
  // No run has been passed in by now: building the results view in the run's folder is enough to
  // fill the comparison.
  EXPECT_EQ(results.Comparison()->Left()->Year(), 0);
  EXPECT_EQ(results.Comparison()->Right()->Year(), 15);
  // A folder of a run's outputs alone, without the initial map.
  std::filesystem::create_directory("outputs");
  // The copied log still covers 15 years, but the only maps are those of years 3 and 7. The first
  // and last years must therefore come from the maps present.
  for (const char* file : {"log.fil", "cov_all.3", "cov_all.7"})
    std::filesystem::copy_file(file, std::filesystem::path("outputs") / file);
  results.Comparison()->Show_run("outputs");
  EXPECT_EQ(results.Comparison()->Left()->Year(), 3);
  EXPECT_EQ(results.Comparison()->Right()->Year(), 7);
  // A map file chosen stays chosen when the window shows a run again.
  results.Comparison()->Right()->Show_file("cov_all.5");
  results.Show_run(".");
  // The left side held a run and goes back to its first year. The right side has no run, since it
  // still holds the file.
  EXPECT_EQ(results.Comparison()->Left()->Year(), 0);
  EXPECT_FALSE(results.Comparison()->Right()->Run());
}

}  // namespace
}  // namespace tervano::testing
