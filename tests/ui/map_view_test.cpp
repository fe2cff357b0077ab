// The map view: the year slider and the kinds of map, the cell under the
// pointer, zoom and export.
#include "map_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>

#include "charts_view.h"
#include "files.h"
#include "view_fixture.h"

namespace tervano::testing {
namespace {

// Holds a map view for each test. The files of a run are written first, then Open builds the view
// on them, and only then may a test use view_ or empty_, which are null before. A failed assertion
// inside Open ends Open alone and not the test that called it.
class MapViewTest : public TempDirTest {
 protected:
  // The size is set before the view is shown, so the fitted zoom is worked out for a known area.
  // Waiting for the window to be exposed matters because the tests ask for visibility and send
  // mouse events to positions on the canvas.
  void Open(const QString& directory = ".") {
    empty_ = new QLabel("empty");
    view_ = std::make_unique<Map_view>(empty_);
    view_->resize(600, 400);
    view_->Show_run(directory);
    view_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  }
  // The position is asked of the canvas at each call, so it follows the current zoom.
  void Point_at(int row, int col) {
    QTest::mouseMove(view_->Canvas(), view_->Canvas()->Centre_of(row, col).toPoint());
  }
  // The label handed to the view as its empty state; it is kept here so that a test can ask
  // whether it is visible.
  QLabel* empty_ = nullptr;
  std::unique_ptr<Map_view> view_;
};

TEST_F(MapViewTest, SliderStepsThroughTheYearsOfTheChosenKind) {
  Write_small_run();
  Open();
  EXPECT_EQ(view_->Shown().title, "Land cover 2002");
  // The slider counts maps from 0: the land cover of 2000, 2001 and 2002 gives a maximum of 2, and
  // the view opens on the last.
  EXPECT_EQ(view_->Year_slider()->maximum(), 2);
  view_->Year_slider()->setValue(1);
  EXPECT_EQ(view_->Shown().title, "Land cover 2001");
  view_->Select(Map_kind::age);
  EXPECT_EQ(view_->Shown().title, "Age 2001");
  // The age map exists for 2001 alone, so there is nothing to slide through, and the year chosen
  // before still has a map.
  EXPECT_FALSE(view_->Year_slider()->isEnabled()) << "one age map only";
  view_->Select(Map_kind::change);
  EXPECT_TRUE(view_->From_box()->isVisible());
  EXPECT_EQ(view_->Shown().title, QString::fromUtf8("Change 2000 \u2192 2001")) << "the year stays";
  view_->Set_year(2);
  EXPECT_EQ(view_->Shown().title, QString::fromUtf8("Change 2000 \u2192 2002"));
  // Moves the start of the comparison and leaves its end, 2002, in place.
  view_->Set_change_from(1);
  EXPECT_EQ(view_->Shown().title, QString::fromUtf8("Change 2001 \u2192 2002"));
  view_->Select(Map_kind::probability);
  EXPECT_TRUE(view_->Shown().image.isNull());
  EXPECT_TRUE(empty_->isVisible()) << "no probability maps: the empty state";
}

TEST_F(MapViewTest, PointerShowsValueClassRowColumnAndCoordinates) {
  Write_small_run();
  Open();
  Point_at(1, 0);
  // The coordinates are those of the cell's centre, and rows count from the top while y grows
  // upwards. With the lower left corner at 1000, 2000 and cells of 100, x is 1000 + 0.5 x 100 =
  // 1050 and y is 2000 + (3 - 1 - 0.5) x 100 = 2150.
  EXPECT_EQ(view_->Pointer_label()->text(), "0 Forest    row 1, column 0, x 1050.0, y 2150.0");
  Point_at(0, 3);
  EXPECT_EQ(view_->Pointer_label()->text(),
            "1 Crops, irrigated    row 0, column 3, x 1350.0, y 2250.0");
  Point_at(2, 3);
  EXPECT_TRUE(view_->Pointer_label()->text().startsWith("no data    row 2, column 3"));
  view_->Select(Map_kind::change);
  view_->Set_year(2);
  Point_at(0, 1);
  // On a change map the line gives the class before and the class after, each with its code.
  EXPECT_TRUE(view_->Pointer_label()->text().startsWith(
      QString::fromUtf8("0 Forest \u2192 1 Crops, irrigated    row 0, column 1")))
      << view_->Pointer_label()->text().toStdString();
  view_->Select(Map_kind::age);
  Point_at(1, 1);
  // An age is a quantity, so the value stands alone without a class name.
  EXPECT_TRUE(view_->Pointer_label()->text().startsWith("9    row 1, column 1"));
}

// Class names are the user's text: markup in one is shown as written and
// never loads the file it names, on the pointer line and in the legend of
// the area chart.
TEST_F(MapViewTest, ClassNamesWithMarkupShowAsWritten) {
  Write_small_run();
  const QString image_name = "<img src=\"probe.png\">";
  // The first name contains quotes, so its CSV field is quoted and each inner quote doubled. The
  // second has neither quote nor comma and needs no quoting.
  Write_file(
      "classes.csv",
      "type,name,colour\n0,\"<img src=\"\"probe.png\"\">\",#1b7837\n1,<b>Crops</b>,#dfc27d\n");
  Open();
  Point_at(1, 0);
  // A QLabel left at its default format guesses whether its text is rich text, and would render a
  // class name that looks like markup.
  EXPECT_EQ(view_->Pointer_label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(view_->Pointer_label()->text(),
            "0 " + image_name + "    row 1, column 0, x 1050.0, y 2150.0");

  Charts_view charts;
  charts.resize(800, 400);
  charts.Show_run(view_->Run());
  charts.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&charts));
  QStringList legend;
  // toPlainText leaves out tags that were taken as markup, so finding "<b>Crops</b>" whole shows
  // that the name went in as text.
  for (QGraphicsItem* item : charts.Areas()->scene()->items())
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) legend << text->toPlainText();
  // A long name may be cut short at its end to fit the legend.
  EXPECT_TRUE(std::any_of(legend.begin(), legend.end(), [](const QString& text) {
    return text.startsWith("<img src=\"probe");
  })) << legend.join(" | ").toStdString();
  EXPECT_TRUE(legend.contains("<b>Crops</b>")) << legend.join(" | ").toStdString();
}

TEST_F(MapViewTest, WheelZoomsAroundThePointerAndDoubleClickFits) {
  Write_small_run();
  Open();
  Map_canvas* canvas = view_->Canvas();
  const double fitted = canvas->Zoom();
  const QPointF at = canvas->Centre_of(1, 2);
  // The event carries an angle delta of 240, two notches of an ordinary wheel, and no pixel delta.
  // sendEvent delivers it before returning, so the zoom can be checked at once.
  QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas, &wheel);
  EXPECT_GT(canvas->Zoom(), fitted);
  int row = -1, col = -1;
  // The same point must still lie in cell (1, 2) after zooming, which holds only if the zoom keeps
  // the spot under the pointer in place.
  ASSERT_TRUE(canvas->Cell_at(at, row, col));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 2);
  QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  EXPECT_DOUBLE_EQ(canvas->Zoom(), fitted);
}

TEST_F(MapViewTest, ExportWritesTheMapWithItsLegendAndNothingWithoutAMap) {
  Write_small_run();
  Open();
  ASSERT_TRUE(view_->Save_png("map.png"));
  const QImage picture("map.png");
  EXPECT_GT(picture.width(), 4 * 100);
  // Images of different formats do not compare as equal, and a PNG read back may come in another
  // format than the picture it was saved from, hence the conversion.
  EXPECT_EQ(picture, view_->Export_picture().convertToFormat(picture.format()));
  std::filesystem::create_directory("empty");
  // The view had a map until now, so this also shows that the earlier map is not exported for a
  // directory without a run.
  view_->Show_run("empty");
  EXPECT_FALSE(view_->Save_png("none.png"));
  EXPECT_FALSE(File_exists("none.png"));
  EXPECT_FALSE(view_->Export_button()->isEnabled());
}

}  // namespace
}  // namespace tervano::testing
