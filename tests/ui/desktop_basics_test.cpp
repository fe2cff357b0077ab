// The desktop basics: the study area folder (menu and --dir), the file
// lists that follow the folder and leave out sidecar files, the form view
// of "main.1", and the results area after a run.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "child_process.h"
#include "controls.h"
#include "main_parameters_view.h"
#include "results_view.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

using DesktopBasicsTest = WindowTest;

// Gives the texts in row order, so comparing the result with a QStringList checks the order of the
// entries as well as which ones are there.
QStringList Items(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

TEST_F(DesktopBasicsTest, RegionListLeavesOutGisSidecars) {
  // Written before the window opens, so the list already has to leave them out when it is first
  // filled. The names in capitals check that the case of an ending makes no difference.
  for (const char* name : {"region.fil", "region.fil.aux.xml", "region.prj", "regions.asc",
                           "region.asc.ovr", "region.QML", "regionA.fil.AUX.XML"})
    Write_file(name, "0\n");
  Open_window();
  EXPECT_EQ(Items(form_->FileListBox1), (QStringList{"region.fil", "regions.asc"}));
  // Only the end of a name counts: "a.xml" is no sidecar because ".aux" is missing before it, and
  // "aux.xml.fil" is none because it ends in ".fil".
  const std::pair<const char*, bool> names[] = {
      {"a.aux.xml", true}, {"a.prj", true},  {"a.ovr", true},       {"a.qml", true},
      {"a.xml", false},    {"a.fil", false}, {"aux.xml.fil", false}};
  for (auto [name, sidecar] : names) EXPECT_EQ(FileListBox::Is_sidecar(name), sidecar) << name;
}

TEST_F(DesktopBasicsTest, ListsFollowFilesThatAppearOrVanishAndKeepTheSelection) {
  Write_file("demand.in1", "1\n");
  Write_file("region.fil", "0\n");
  Open_window();
  // Selected before the folder changes, so that the check further down shows the choice outliving
  // an update of the list.
  Select(form_->FileListBox2, "demand.in1");
  Write_file("demand.in2", "1\n");
  Write_file("demand.3", "1\n");  // a yearly demand file: never listed
  // The list catches up some time after the files are written. The macro keeps the event loop
  // running and compares again until the lists match or 10 seconds have passed; a plain comparison
  // could look too early.
  QTRY_COMPARE_WITH_TIMEOUT(Items(form_->FileListBox2), (QStringList{"demand.in1", "demand.in2"}),
                            10000);
  EXPECT_EQ(form_->FileListBox2->Selected_item(), "demand.in1");
  std::filesystem::remove("region.fil");
  QTRY_COMPARE_WITH_TIMEOUT(form_->FileListBox1->count(), 0, 10000);
}

TEST_F(DesktopBasicsTest, OpeningAFolderMovesTheListsAndTheResultsThere) {
  Open_window();
  EXPECT_EQ(form_->FileListBox1->count(), 0);
  EXPECT_EQ(form_->Results->Maps()->Shown().image.isNull(), true);
  EXPECT_TRUE(form_->Image2->isVisible()) << "the picture stands for the empty map view";

  std::filesystem::create_directory("area");
  // The file helpers write relative to the working directory, so the test steps into "area" to
  // fill it and back out again, which lets the relative name "area" resolve when the folder is
  // opened.
  std::filesystem::current_path("area");
  Write_small_run();
  Write_file("region.fil", "0\n");
  Write_file("demand.in1", "1\n");
  std::filesystem::current_path("..");

  EXPECT_EQ(form_->File1->title(), "File");
  EXPECT_EQ(form_->OpenFolder1->text(), "Open study area folder...");
  ASSERT_TRUE(form_->Open_folder("area"));
  // Opening a folder also moves the working directory of the process, so relative file names used
  // after this point refer to "area".
  EXPECT_EQ(std::filesystem::current_path(), dir_ / "area");
  EXPECT_EQ(Items(form_->FileListBox1), QStringList{"region.fil"});
  EXPECT_EQ(Items(form_->FileListBox2), QStringList{"demand.in1"});
  EXPECT_FALSE(form_->Image2->isVisible());
  EXPECT_EQ(form_->Results->Maps()->Shown().title, "Land cover 2002");
  EXPECT_TRUE(form_->bbar->Simple_text().contains("area"));

  // A refused folder must leave everything where it was: the working directory is still "area",
  // and the message names the folder that could not be opened.
  EXPECT_FALSE(form_->Open_folder("no-such-folder"));
  EXPECT_EQ(std::filesystem::current_path(), dir_ / "area");
  EXPECT_TRUE(form_->bbar->Simple_text().contains("no-such-folder"));
}

// A folder's only demand and region files are chosen on opening; where a
// list holds more than one, none is. Opening another folder starts its run
// state afresh.
TEST_F(DesktopBasicsTest, OnlyFilesAreChosenAndAnotherFolderStartsAfresh) {
  Write_study_area();
  Open_window();
  EXPECT_EQ(form_->FileListBox1->Selected_item(), "region.fil");
  EXPECT_EQ(form_->FileListBox2->Selected_item(), "demand.in1");
  // Nothing is selected by hand here, so the run depends on the two files chosen on opening.
  Run_with(form_->RunButton);
  // Stops the test if nothing was seen, since reading the first element of an empty vector is
  // undefined.
  ASSERT_EQ(closer_->seen.size(), 1u);
  EXPECT_EQ(closer_->seen[0], "Finished | " + form_->statuses.back());
  EXPECT_TRUE(form_->LogButton->isVisible());
  EXPECT_EQ(form_->YearBar->value(), 100);

  // Two demand files but one region file, so a single opening shows both cases: no choice in one
  // list, the only file chosen in the other.
  std::filesystem::create_directory("other");
  Write_file("other/demand.in1", "");
  Write_file("other/demand.in2", "");
  Write_file("other/region.fil", "");
  ASSERT_TRUE(form_->Open_folder("other"));
  EXPECT_EQ(form_->FileListBox1->Selected_item(), "region.fil");
  EXPECT_EQ(form_->FileListBox2->Selected_item(), "");
  // These checks mean something only because the run before left the log button visible and the
  // year bar at 100.
  EXPECT_FALSE(form_->LogButton->isVisible());
  EXPECT_EQ(form_->YearBar->value(), 0);
  EXPECT_EQ(form_->Iterbar->value(), 0);
  EXPECT_TRUE(form_->calcprob->isVisible());
}

TEST_F(DesktopBasicsTest, MainParametersShowBesideTheirTextInAFormThatLabelsEachValue) {
  Write_study_area();
  Open_window();
  form_->MainParametersButton->click();
  ASSERT_TRUE(form_->MainForm->isVisible());
  QTableWidget* table = form_->MainForm;
  // Looks a row up by its meaning in column 2, or gives -1. Column 0 holds the line of the text,
  // column 1 the value and column 3 the objection to it.
  auto row_of = [table](const QString& meaning) {
    for (int row = 0; row < table->rowCount(); ++row)
      if (table->item(row, 2)->text() == meaning) return row;
    return -1;
  };
  struct Expected {
    const char* meaning;
    const char* value;
    const char* line;
  };
  const Expected values[] = {{"number of cover types", "2", "1"}, {"rows of the grids", "3", "2"},
                             {"columns of the grids", "4", "2"},  {"cover type code 2", "1", "5"},
                             {"first year", "2000", "8"},         {"last year", "2002", "8"},
                             {"maximum age", "10", "12"}};
  for (const Expected& e : values) {
    // A meaning that is not found gives -1, for which item() returns null; the assertion ends the
    // test before that pointer is used.
    const int row = row_of(e.meaning);
    ASSERT_GE(row, 0) << e.meaning;
    EXPECT_EQ(table->item(row, 1)->text(), e.value) << e.meaning;
    EXPECT_EQ(table->item(row, 0)->text(), e.line) << e.meaning;
  }
  // The form follows the text as it is edited.
  form_->RichEdit1->setPlainText("3 1 1 1\n");
  // The text holds four values only, so the first row shows the new 3 and the last row carries a
  // notice in place of a further value.
  EXPECT_EQ(table->item(0, 1)->text(), "3");
  EXPECT_EQ(table->item(table->rowCount() - 1, 2)->text(),
            "the file ends before every value is read");
  // What the run would refuse stands beside its value; a value that is no
  // number stops the reading, as in the run.
  form_->RichEdit1->setPlainText(
      "2 1 1 1\n3 4\n0\n0 0\n0 1\n0.1 0.1\n0 5 10\n2000 2002\n0\n0\n0\n0\n0\n0\n");
  const int cellsize = row_of("area of one cell (the demand's unit)");
  ASSERT_GE(cellsize, 0);
  EXPECT_EQ(table->item(cellsize, 0)->text(), "3");
  EXPECT_EQ(table->item(cellsize, 3)->text(), "cellsize must be greater than 0");
  form_->RichEdit1->setPlainText("2 1 1 1\n3 x\n1\n");
  // Rows count from 0 but the message counts from 1: four values on the first line and the 3 come
  // before "x", which makes it row 5 and value 6. The 1 after it lands in row 6, unread.
  EXPECT_EQ(table->item(5, 1)->text(), "x");
  EXPECT_EQ(table->item(5, 2)->text(), "columns of the grids");
  EXPECT_EQ(table->item(5, 3)->text(), "value 6 \"x\" is not an integer");
  EXPECT_EQ(table->item(6, 2)->text(), "not read by the run");
  // Another file, or Cancel, puts the form away; the text view stays.
  form_->ChangeMatrixButton->click();
  EXPECT_FALSE(form_->MainForm->isVisible());
  EXPECT_TRUE(form_->RichEdit1->isVisible());
  // Shown again first, so that Cancel has a form to put away.
  form_->MainParametersButton->click();
  form_->CancelButton->click();
  EXPECT_FALSE(form_->MainForm->isVisible());
}

TEST_F(DesktopBasicsTest, EditorGrowsWithTheWindow) {
  Write_study_area();
  Open_window();
  form_->RegressionButton->click();
  const QSize before = form_->RichEdit1->size();
  EXPECT_GT(before.height(), 191);
  form_->resize(form_->width() + 300, form_->height() + 200);
  // Lets the event loop run, so that the layout can pass the new window size on to the editor
  // before it is measured.
  QTest::qWait(50);
  EXPECT_GT(form_->RichEdit1->height(), before.height());
  EXPECT_GE(form_->RichEdit1->width(), before.width());
}

TEST_F(DesktopBasicsTest, ResultsShowTheMapsAndChartsOfACompletedRun) {
  Write_study_area();
  Open_window();
  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  Run_with(form_->RunButton);
  Map_view* maps = form_->Results->Maps();
  EXPECT_EQ(maps->Shown().title, "Land cover 2002");
  // Slider positions are offsets from the first year: three maps give 0 to 2, and position 0 is
  // 2000.
  EXPECT_EQ(maps->Year_slider()->maximum(), 2);  // cov_all.0, .1, .2
  maps->Year_slider()->setValue(0);
  EXPECT_EQ(maps->Shown().title, "Land cover 2000");
  // The maps carry no header (output switch 0): their shape is the log's.
  EXPECT_EQ(maps->Shown().image.size(), QSize(4, 3));
  // The areas of the initial map and of the two years.
  EXPECT_EQ(form_->Results->Charts()->Areas()->Allocated(0)->count(), 3);
  // The x values are calendar years, not positions in the series.
  EXPECT_EQ(form_->Results->Charts()->Areas()->Allocated(0)->at(0).x(), 2000);
}

TEST_F(DesktopBasicsTest, DirOptionOpensTheFolderBeforeAnUnattendedRun) {
  std::filesystem::create_directory("area");
  std::filesystem::current_path("area");
  Write_study_area();
  std::filesystem::current_path("..");
  // Both files exist only inside "area", so the run can find them only if --dir takes effect
  // before their names are resolved.
  ProgramCall call{TERVANO_DESKTOP_PROGRAM, {"--dir", "area", "demand.in1", "region.fil"}};
  // Qt's offscreen platform lets the program run without a display.
  call.environment = {{"QT_QPA_PLATFORM", "offscreen"}};
  const ProgramEnd run = Run_program(call, 120);
  EXPECT_EQ(run.status, 0) << run.err;
  // The folder change happens in the child process alone, so the test still reaches the output
  // through "area/".
  EXPECT_TRUE(File_exists("area/cov_all.2"));
  EXPECT_NE(Read_file("area/log.fil").find("-- End of simulation"), std::string::npos);

  // Only the arguments are replaced; the offscreen setting stays in the call for the second start.
  call.arguments = {"--dir", "no-such-folder"};
  const ProgramEnd refused = Run_program(call);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("no-such-folder"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace tervano::testing
