// The main window without a run: its controls as created, the check box, the
// parameter file editor, the About dialog and the help.
#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <filesystem>
#include <map>

#include "about.h"
#include "application.h"
#include "controls.h"
#include "files.h"
#include "help.h"
#include "program.h"
#include "results_view.h"
#include "state/state.h"
#include "view_fixture.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

using WindowStateTest = WindowTest;

// One row of CONTROLS: what EveryControlStartsAsTheFormDescribesIt expects of the control that
// findChild gets by this object name. The parent is compared by its own object name, so moving a
// control into another container fails the test even where it looks the same on screen.
struct ControlCase {
  const char* name;
  const char* kind;    // a Qt class the control is (or derives from)
  const char* parent;  // the object name of its parent
  QRect place;         // in its parent; width and height 0: sized to its text
  const char* text;
  bool shown;
};

// Places are in the parent widget; the file lists lie inside their group
// boxes, which sit in the panel at (8, 66) and (165, 66).
// clang-format off
const ControlCase CONTROLS[] = {
    {"Button1", "QPushButton", "client", {12, 205, 143, 41}, "Run Tervano", true},
    {"BitBtn1", "QPushButton", "client", {160, 205, 161, 41}, "Stop", false},
    {"Button4", "QPushButton", "client", {328, 205, 145, 41}, "View LOG-file", false},
    {"Label7", "QLabel", "client", {480, 204, 0, 0}, "Years", true},
    {"YearBar", "QProgressBar", "client", {480, 228, 233, 17}, "", true},
    {"Label6", "QLabel", "client", {724, 230, 0, 0}, "Finish", true},
    {"Image1", "QLabel", "client", {726, 248, 33, 33}, "", true},
    {"Iteration", "QLabel", "client", {16, 246, 0, 0}, "Iteration", true},
    {"maxdevlabel", "QLabel", "client", {66, 248, 138, 14}, "Maximum deviation large", false},
    {"Iterbar", "QSlider", "client", {8, 264, 713, 25}, "", true},
    {"Panel1", "QFrame", "client", {2, 0, 761, 201}, "", true},
    {"CheckBox1", "QCheckBox", "Panel1", {10, 14, 145, 25}, "Neighborhood variables", true},
    {"Button2", "QPushButton", "Panel1", {9, 40, 150, 21}, "Main parameters", true},
    {"Button3", "QPushButton", "Panel1", {166, 16, 150, 21}, "Regression results", true},
    {"Button5", "QPushButton", "Panel1", {166, 40, 150, 21}, "Change matrix", true},
    {"alloc2button", "QPushButton", "Panel1", {321, 16, 150, 21}, "Neighborhood result", false},
    {"influencebutton", "QPushButton", "Panel1", {321, 40, 150, 21}, "Neighborhood setting",
     false},
    {"GroupBox2", "QGroupBox", "Panel1", {8, 66, 149, 97}, "Area restrictions", true},
    {"FileListBox1", "QListWidget", "GroupBox2", {36 - 8, 87 - 66, 95, 70}, "", true},
    {"GroupBox1", "QGroupBox", "Panel1", {165, 66, 150, 98}, "Demand scenario", true},
    {"FileListBox2", "QListWidget", "GroupBox1", {188 - 165, 83 - 66, 96, 72}, "", true},
    {"SaveButton", "QPushButton", "Panel1", {321, 145, 150, 21}, "Save", false},
    {"calcprob", "QPushButton", "Panel1", {9, 170, 310, 21}, "Calculate probability maps", true},
    {"CancelButton", "QPushButton", "Panel1", {321, 170, 150, 21}, "Cancel", false},
    {"checkbutton", "QPushButton", "Panel1", {321, 120, 150, 21}, "Check inputs", true},
    {"LargeBox", "QCheckBox", "Panel1", {323, 92, 148, 25}, "Large study area", true},
    // The picture is the map view's empty state, the editor the left pane of
    // the results area below: both grow with the window.
    {"Image2", "QLabel", "mapPages", {0, 0, 0, 0}, "", true},
    {"RichEdit1", "QPlainTextEdit", "resultsSplitter", {0, 0, 0, 0}, "", false},
    {"bbar", "QStatusBar", "Form1", {0, 0, 0, 0}, "Welcome.....", true},
};
// clang-format on

QString Text_of(QWidget* widget) {
  // The casts go by base class, so one line serves push buttons and check boxes alike. Whatever
  // matches none of the four, such as a slider, a progress bar, a file list or the editor, gives
  // an empty string, which is why those rows of CONTROLS hold "" as their text.
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
  if (auto* bar = qobject_cast<SimpleStatusBar*>(widget)) return bar->Simple_text();
  return {};
}

// At the form's width every control stands at its form position.
TEST_F(WindowStateTest, EveryControlStartsAsTheFormDescribesIt) {
  Open_window();
  // The widths in CONTROLS hold at 773 pixels alone, since the panel and the bars stretch with the
  // window; the height is kept as it is.
  form_->resize(773, form_->height());
  // Lets the event loop run, so that the layout has handled the resize before any position is
  // read.
  QTest::qWait(20);
  EXPECT_EQ(form_->windowTitle(), "Tervano v2.3");
  EXPECT_EQ(Application_title(), "Tervano v2.3");
  EXPECT_EQ(Help_file(), "tervanohelp.hlp");
  EXPECT_EQ(form_->findChild<QWidget*>("client")->size(), QSize(773, 292));
  EXPECT_EQ(form_->bbar->height(), 22);

  for (const ControlCase& c : CONTROLS) {
    SCOPED_TRACE(c.name);
    // Stops at a missing control, as the checks after this one dereference the pointer.
    auto* widget = form_->findChild<QWidget*>(c.name);
    ASSERT_NE(widget, nullptr);
    // inherits() also accepts a class derived from the named one, so a row can name the plain Qt
    // class where the window uses a subclass of it.
    EXPECT_TRUE(widget->inherits(c.kind));
    EXPECT_EQ(widget->parentWidget()->objectName(), c.parent);
    if (!c.place.isNull()) {
      EXPECT_EQ(widget->pos(), c.place.topLeft());
      if (c.place.width() > 0) {
        EXPECT_EQ(widget->size(), c.place.size());
      }
    }
    EXPECT_EQ(Text_of(widget), c.text);
    // isVisible() is true only when every ancestor is shown too. The row of Image2 therefore also
    // requires that the page which holds the map is open at the start.
    EXPECT_EQ(widget->isVisible(), c.shown);
  }

  EXPECT_EQ(form_->YearBar->value(), 0);
  EXPECT_EQ(form_->Iterbar->value(), 0);
  EXPECT_EQ(form_->Iterbar->Sel_end(), 0);
  EXPECT_EQ(form_->Iterbar->maximum(), 100);
  EXPECT_FALSE(form_->CheckBox1->isChecked());
  EXPECT_FALSE(form_->LargeBox->isChecked());
  EXPECT_EQ(form_->RichEdit1->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(form_->menuBar(), form_->MainMenu1);
  EXPECT_EQ(form_->Help1->title(), "Help");
  // An ASSERT, because the next line reads the first action and must not do so in an empty list.
  ASSERT_EQ(form_->Help1->actions().size(), 2);
  EXPECT_EQ(form_->Help1->actions()[0], form_->Help2);
  EXPECT_EQ(form_->Help2->text(), "Help");
  EXPECT_EQ(form_->About1->text(), "About");
}

// Where a control stands in a window of another width: the panel and the
// bars stretch, "Finish" and its picture keep their distance from the right
// edge, the rest keep their form positions.
TEST_F(WindowStateTest, PanelAndBarsFollowTheWindowWidth) {
  Open_window();
  // Starts with the form's own width, where extra is 0 and the places equal those in CONTROLS. At
  // 1024, extra is 251: the panel becomes 1012 wide, YearBar 484, and "Finish" moves from 724 to
  // 975.
  for (const int width : {773, 800, 1024, 1600}) {
    form_->resize(width, 700);
    // The new geometry is there only once the pending layout events have been handled.
    QTest::qWait(20);
    const int extra = width - 773;
    SCOPED_TRACE(width);
    EXPECT_EQ(form_->Panel1->geometry(), QRect(2, 0, 761 + extra, 201));
    EXPECT_EQ(form_->YearBar->geometry(), QRect(480, 228, 233 + extra, 17));
    EXPECT_EQ(form_->Iterbar->geometry(), QRect(8, 264, 713 + extra, 25));
    EXPECT_EQ(form_->Label6->pos(), QPoint(724 + extra, 230));
    EXPECT_EQ(form_->Image1->geometry(), QRect(726 + extra, 248, 33, 33));
    // The two buttons stand for the controls that neither stretch nor move: no extra in their
    // rectangles.
    EXPECT_EQ(form_->RunButton->geometry(), QRect(12, 205, 143, 41));
    EXPECT_EQ(form_->MainParametersButton->geometry(), QRect(9, 40, 150, 21));
  }
}

// The widgets of the window in which some text or picture may be cut off.
bool Can_be_clipped(const QWidget* widget) {
  // Plain containers, among them the QFrame of the panel, are left out: they draw no text of their
  // own. The scroll area class takes in the file lists, the editor and the chart views, which
  // derive from it.
  return widget->inherits("QLabel") || widget->inherits("QAbstractButton") ||
         widget->inherits("QGroupBox") || widget->inherits("QComboBox") ||
         widget->inherits("QAbstractSlider") || widget->inherits("QProgressBar") ||
         widget->inherits("QAbstractScrollArea") || widget->inherits("QTabBar");
}

// The shown texts that do not fit their widget, and the shown widgets that
// reach out of the window or of their parent, named.
std::vector<std::string> Clipped_widgets(const QWidget& window) {
  // Each finding is a readable line with the widget's name, so that a failed comparison with an
  // empty list says by itself what is cut and how. One widget can add several lines.
  std::vector<std::string> clipped;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    // Hidden widgets are skipped, as their geometry may be out of date; a caller has to show
    // whatever it wants checked.
    if (!widget->isVisible() || !Can_be_clipped(widget)) continue;
    // The parts of a scrolled view scroll by design.
    bool scrolled = false;
    // Qt gives the viewport of a scroll area this object name. A widget with such an ancestor is
    // skipped, while the scroll area itself, which is not inside its own viewport, is still
    // checked.
    for (const QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget())
      if (up->objectName() == "qt_scrollarea_viewport") scrolled = true;
    if (scrolled) continue;
    // The class name is added because a widget made inside Qt may have no object name.
    const std::string name =
        widget->objectName().toStdString() + " (" + widget->metaObject()->className() + ")";
    // mapTo turns the widget's own corner into window coordinates, so that widgets at any depth
    // can be compared with the window's rectangle.
    const QRect in_window(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    if (!window.rect().contains(in_window)) clipped.push_back(name + " out of the window");
    // A widget can lie within the window and still be cut by a smaller parent, so this is a check
    // of its own. geometry() is in the parent's coordinates, as is the parent's rect().
    if (!widget->parentWidget()->rect().contains(widget->geometry()))
      clipped.push_back(name + " out of its parent");
    // Stays empty for widgets that are neither a button nor a label without word wrap, which turns
    // the width check below off for them.
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->wordWrap())
      text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    // Text with a '<' is taken for markup and not measured, since its tags would count towards the
    // width. Other text is measured as a single line; one exactly as wide as the contents
    // rectangle still fits.
    if (!text.isEmpty() && !text.contains('<') &&
        widget->fontMetrics().horizontalAdvance(text) > widget->contentsRect().width())
      clipped.push_back(name + " cuts \"" + text.toStdString() + "\"");
    // A wrapped label needs the height of its lines.
    if (const auto* label = qobject_cast<const QLabel*>(widget);
        label && label->wordWrap() && !label->text().isEmpty() &&
        label->heightForWidth(label->width()) > label->height())
      clipped.push_back(name + " cuts the lines of \"" + label->text().toStdString() + "\"");
  }
  return clipped;
}

// The texts of the shown charts that are cut short ("built-...", the
// chart's own way when a text has no room), and plots too small to read.
std::vector<std::string> Clipped_chart_texts(const QWidget& window) {
  // In pixels; a plot below either limit is reported, so one of 300 x 50 fails by its height.
  constexpr QSizeF SMALLEST_PLOT(120, 60);
  std::vector<std::string> clipped;
  for (const QChartView* view : window.findChildren<QChartView*>()) {
    // Charts on tabs that are not in front are passed over, so the caller must bring each tab
    // forward in turn.
    if (!view->isVisible()) continue;
    const std::string name = view->objectName().toStdString();
    // The plot area is what remains for the data once axes, title and legend have taken their
    // room, so it shrinks first when a chart gets too little space.
    const QRectF plot = view->chart()->plotArea();
    if (plot.width() < SMALLEST_PLOT.width() || plot.height() < SMALLEST_PLOT.height())
      clipped.push_back(name + " plots in " + std::to_string(plot.width()) + " x " +
                        std::to_string(plot.height()));
    // Titles and labels are items of the chart's scene, not widgets, so Clipped_widgets cannot see
    // them. QGraphicsItem is no QObject, hence dynamic_cast. A text that ends in "..." by its own
    // wording would be reported as well.
    for (const QGraphicsItem* item : view->scene()->items())
      if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
          text && text->isVisible() && text->toPlainText().endsWith("..."))
        clipped.push_back(name + " cuts \"" + text->toPlainText().toStdString() + "\"");
  }
  return clipped;
}

// From the smallest window to a full screen, with every button shown, on
// each tab of the results (and each chart of a narrow Charts tab): every
// control, label and chart text reads whole and stays within the window;
// likewise with the editor and the form of main.1 open beside the results.
// The charts are the Olinda run's: 15 years and five classes; the
// Validation tab shows a result with the maps it compared.
TEST_F(WindowStateTest, EveryControlReadsWholeFromTheSmallestWindowToAFullScreen) {
  // The input files are all in place before Open_window, so that the window finds the finished run
  // when it starts.
  Copy_olinda_run();
  std::filesystem::copy_file(std::filesystem::path(TERVANO_OLINDA_EXAMPLE) / "classes.csv",
                             "classes.csv");
  // A validation with the maps it compared, for the Validation tab.
  Write_file(
      "validate.json",
      "{\"measures\": {\"cells\": 10089, \"kappa\": 0.98, \"k_transloc\": 0.99},\n"
      "\"per_type\": [{\"type\": 1, \"name\": \"built-up\", \"gain_figure_of_merit\": 0.66}],\n"
      "\"maps\": {\"simulated\": {\"file\": \"cov_all.15\", \"year\": 2015, \"run\": \"the run "
      "completed\"}, \"observed\": {\"file\": \"observed_land_cover_of_2015.tif\"}}}");
  Write_file("main.1",
             "2 1 1 1\n3 4\n1\n0 0\n0 1\n0.1 0.1\n0 5 10\n2000 2002\n0\n0\n0\n1 10\n0\n0\n");
  Open_window();
  EXPECT_EQ(form_->minimumSize(), QSize(773, 560));
  // The neighbourhood buttons are hidden while this box is clear, and hidden widgets would escape
  // the check.
  form_->CheckBox1->setChecked(true);
  // CONTROLS has these three hidden at the start, and no run takes place here that could bring
  // them out, so the test shows them itself.
  for (QWidget* hidden :
       std::initializer_list<QWidget*>{form_->StopButton, form_->LogButton, form_->maxdevlabel})
    hidden->show();
  const QSize sizes[] = {{773, 560}, {800, 600}, {1024, 700}, {1920, 1080}};
  for (const bool editor : {false, true}) {
    // Done once, on the second pass: the editor then stays open, with its Save and Cancel buttons,
    // through all sizes and tabs.
    if (editor) form_->MainParametersButton->click();
    for (const QSize size : sizes)
      for (int tab = 0; tab < form_->Results->count(); ++tab) {
        // Size first, then tab, then the wait: whether the charts are split over tabs depends on
        // the width, so it can be asked only after the layout has settled.
        form_->resize(size);
        form_->Results->setCurrentIndex(tab);
        QTest::qWait(20);
        // Fails if the contents need more room than the window was given and keep it from
        // shrinking to the size under test.
        EXPECT_EQ(form_->size(), size);
        auto* charts_tabs = form_->Results->Charts()->findChild<QTabWidget*>("chartsTabs");
        // The Charts page counts one round for each chart tab when its inner tabs are in use. Any
        // other page, or a wide Charts page, gives 1, so that the checks below still run once.
        const int charts =
            form_->Results->currentWidget() == form_->Results->Charts() && charts_tabs->isVisible()
                ? charts_tabs->count()
                : 1;
        for (int chart = 0; chart < charts; ++chart) {
          if (charts > 1) charts_tabs->setCurrentIndex(chart);
          // A chart that has just come to the front needs this time to be laid out before its
          // texts are read.
          QTest::qWait(20);
          EXPECT_EQ(Clipped_widgets(*form_), std::vector<std::string>{})
              << size.width() << " x " << size.height() << ", tab " << tab << ", editor " << editor;
          EXPECT_EQ(Clipped_chart_texts(*form_), std::vector<std::string>{})
              << size.width() << " x " << size.height() << ", tab " << tab << ", chart " << chart
              << ", editor " << editor;
        }
      }
  }
}

TEST_F(WindowStateTest, IterationBarClampsItsPositionAndDrawsItsSelection) {
  Open_window();
  // Pairs of a given position and the one the bar must show: -11 is raised to 0, 35 is kept and
  // 135 is lowered to 100, the bar's maximum.
  for (auto [given, shown] : {std::pair{-11, 0}, {35, 35}, {135, 100}}) {
    form_->Iterations_started({1, given});
    EXPECT_EQ(form_->Iterbar->value(), shown) << given;
  }
  // Draws the bar into an image, so that the selection is judged by its pixels. The loop above
  // leaves the position at 100 for every image, hence two images can differ only through the end
  // of the selection.
  auto drawn_with_sel_end = [this](int sel_end) {
    form_->Iterbar->Set_sel_end(sel_end);
    return form_->Iterbar->grab().toImage();
  };
  const QImage none = drawn_with_sel_end(0), half = drawn_with_sel_end(50),
               full = drawn_with_sel_end(100), beyond = drawn_with_sel_end(140);
  // Shows first that the selection is visible at all; without this, the two equalities below would
  // also hold for a bar that draws none.
  EXPECT_NE(none, half);
  EXPECT_NE(half, full);
  EXPECT_EQ(full, beyond);  // drawn at the end of the track
  // An end below 0 looks like no selection, just as 140 looks like 100.
  EXPECT_EQ(none, drawn_with_sel_end(-5));
}

TEST_F(WindowStateTest, FileListsShowTheMatchingOrdinaryFilesSortedWithNoneSelected) {
  // Two names for each list, written out of order, among near misses: "region" has no extension,
  // "demand.in12" has one character too many, and "demand.1" lacks the "in".
  for (const char* name : {"region.fil", "regions.b", "demand.in2", "demand.in1", "demand.1",
                           "demand.in12", "region", "main.1"})
    Write_file(name, "");
  // A directory whose name begins like a region file's, to show that the lists take ordinary files
  // only.
  std::filesystem::create_directory("regi.dir");
  Open_window();
  Write_file("demand.in3", "");  // after creation: not listed

  auto items = [](QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
  };
  EXPECT_EQ(items(form_->FileListBox1), QStringList({"region.fil", "regions.b"}));
  EXPECT_EQ(items(form_->FileListBox2), QStringList({"demand.in1", "demand.in2"}));
  EXPECT_EQ(form_->FileListBox1->selectionMode(), QAbstractItemView::SingleSelection);
  // Nothing is chosen because each list holds two files; a folder's only file would be selected by
  // the window itself.
  EXPECT_EQ(form_->FileListBox1->Selected_item(), "");
  EXPECT_EQ(form_->FileListBox2->Selected_item(), "");
  Select(form_->FileListBox2, "demand.in2");
  EXPECT_EQ(form_->FileListBox2->Selected_item(), "demand.in2");
}

TEST_F(WindowStateTest, CheckBoxShowsAndHidesTheNeighbourhoodButtons) {
  Open_window();
  // The box starts clear, so the clicks give checked, clear and checked again. The third one shows
  // that the buttons come back after having been hidden.
  for (bool checked : {true, false, true}) {
    form_->CheckBox1->click();
    EXPECT_EQ(form_->CheckBox1->isChecked(), checked);
    EXPECT_EQ(form_->influencebutton->isVisible(), checked);
    EXPECT_EQ(form_->alloc2button->isVisible(), checked);
  }
}

// ---- The parameter file editor --------------------------------------------

struct EditorCase {
  // Also becomes the last part of the generated test's name, so it must be unique in the table and
  // made of characters that a test name allows.
  const char* name;
  // A button's name, "type:TEXT", "dir:FILE", "undo", or "answer:Save",
  // "answer:Discard", "answer:Cancel" (how the next question is answered).
  std::vector<std::string> steps;
  // Which of the editor and the Save, Cancel and "View LOG-file" buttons are visible after the
  // last step.
  bool editor, save, cancel, view_log;
  // The name outlives the editor: after Cancel it is still "main.1". A failed open leaves the
  // former name, or an empty one if nothing was opened before.
  std::string edit_file_name;
  // Compared even when the editor is hidden, since closing it does not clear its text: "M\nX" is
  // still there after CancelWritesNothing.
  std::string editor_text;
  // Only the files named here are read back; an empty map checks none.
  std::map<std::string, std::string> files;  // expected contents afterwards
  // Empty when no box but the question may appear.
  std::string message;                       // a message box naming this file
  // Empty stands for the welcome text the window began with; a successful save leaves a single
  // space instead.
  std::string status;
  std::string asked;  // the file whose unsaved edits the one question named
};

// GoogleTest finds this by its name and argument type and uses it to print a parameter; without
// it, a failure would show the struct's raw bytes.
void PrintTo(const EditorCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
const EditorCase EDITOR_CASES[] = {
    {"MainParametersOpen", {"Button2"}, true, true, true, true, "main.1", "M\n", {}, "", "", ""},
    {"CancelWritesNothing",
     {"Button2", "type:X", "CancelButton"}, false, false, false, true, "main.1", "M\nX",
     {{"main.1", "M\n"}}, "", "", ""},
    {"SaveWritesTheFileAndHidesTheLogButton",
     {"Button5", "type:X", "SaveButton"}, false, false, false, false, "allow.txt", "AL\nX",
     {{"allow.txt", "AL\nX"}}, "", " ", ""},
    {"ViewLogShowsOnlyCancel", {"Button4"}, true, false, true, true, "log.fil", "L\n", {}, "", "",
     ""},
    {"SaveLeftShownWritesTheLog",
     {"Button3", "Button4", "type:X", "SaveButton"}, false, false, false, false, "log.fil",
     "L\nX", {{"log.fil", "L\nX"}, {"alloc1.reg", "A1\n"}}, "", " ", ""},
    {"FailedOpenKeepsTextAndName",
     {"Button3", "CheckBox1", "alloc2button"}, true, true, true, true, "alloc1.reg", "A1\n",
     {}, "alloc2.reg", "", ""},
    {"FailedOpenFromClosed",
     {"CheckBox1", "alloc2button"}, true, false, false, true, "", "", {}, "alloc2.reg", "", ""},
    {"FailedSaveLeavesButtons",
     {"Button2", "type:X", "dir:main.1", "SaveButton"}, false, true, true, true, "main.1",
     "M\nX", {}, "main.1", "", ""},
    // Unsaved edits: another open asks first.
    {"AnotherOpenAsksAndDiscards",
     {"Button2", "type:X", "answer:Discard", "CheckBox1", "influencebutton"}, true, true, true,
     true, "neighmat.txt", "N\n", {{"main.1", "M\n"}}, "", "", "main.1"},
    {"AnotherOpenAsksAndSavesAsSaveDoes",
     {"Button2", "type:X", "answer:Save", "Button3"}, true, true, true, false, "alloc1.reg",
     "A1\n", {{"main.1", "M\nX"}}, "", " ", "main.1"},
    {"CancelledQuestionKeepsTheEdits",
     {"Button5", "type:X", "answer:Cancel", "Button2"}, true, true, true, true, "allow.txt",
     "AL\nX", {{"allow.txt", "AL\n"}}, "", "", "allow.txt"},
    {"TheLogAsksToo",
     {"Button3", "type:X", "answer:Cancel", "Button4"}, true, true, true, true, "alloc1.reg",
     "A1\nX", {{"alloc1.reg", "A1\n"}}, "", "", "alloc1.reg"},
    {"ReopeningTheFileAsks",
     {"Button2", "type:X", "answer:Discard", "Button2"}, true, true, true, true, "main.1", "M\n",
     {{"main.1", "M\n"}}, "", "", "main.1"},
    {"FailedSaveInTheQuestionOpensNothing",
     {"Button2", "type:X", "dir:main.1", "answer:Save", "Button3"}, false, true, true, true,
     "main.1", "M\nX", {}, "main.1", "", "main.1"},
    // What leaves no unsaved edits never asks.
    {"UndoneEditsDoNotAsk",
     {"Button2", "type:X", "undo", "Button3"}, true, true, true, true, "alloc1.reg", "A1\n", {},
     "", "", ""},
    {"CancelGivesUpTheEdits",
     {"Button2", "type:X", "CancelButton", "Button3"}, true, true, true, true, "alloc1.reg",
     "A1\n", {{"main.1", "M\n"}}, "", "", ""},
    {"SavedEditsDoNotAsk",
     {"Button5", "type:X", "SaveButton", "Button2"}, true, true, true, false, "main.1", "M\n",
     {{"allow.txt", "AL\nX"}}, "", " ", ""},
};
// clang-format on

class EditorTest : public WindowTest, public ::testing::WithParamInterface<EditorCase> {};

// Keyed by the part of a step after "answer:". The lookup uses at(), so a misspelt answer throws
// instead of quietly choosing a default.
const std::map<std::string, QMessageBox::StandardButton> ANSWERS = {
    {"Save", QMessageBox::Save},
    {"Discard", QMessageBox::Discard},
    {"Cancel", QMessageBox::Cancel}};

// The start of a ModalCloser entry, which has the form "title | text | status"; the file name
// follows directly. It tells the question apart from other message boxes.
constexpr const char* QUESTION = "Unsaved edits | Save the changes to ";

TEST_P(EditorTest, FollowsTheStateTable) {
  const EditorCase& c = GetParam();
  // Each file has contents of its own, so the editor's text tells which one was loaded. alloc2.reg
  // is left out on purpose: the cases that press alloc2button need an open that fails.
  Write_file("main.1", "M\n");
  Write_file("alloc1.reg", "A1\n");
  Write_file("allow.txt", "AL\n");
  Write_file("neighmat.txt", "N\n");
  Write_file("log.fil", "L\n");
  Open_window();
  form_->LogButton->show();  // as after a completed run
  // Kept before the steps run, as the expected status of the cases whose status is empty.
  const std::string welcome = form_->bbar->Simple_text().toStdString();

  // In AnotherOpenAsksAndSavesAsSaveDoes, Button2 loads "M\n" and typing makes it "M\nX". The
  // answer is set before Button3 is pressed, because the question comes up during that press. Save
  // then writes "M\nX" to main.1, hides the log button, and alloc1.reg is opened.
  for (const std::string& step : c.steps) {
    SCOPED_TRACE(step);
    if (step.rfind("type:", 0) == 0) {
      // The text goes in at the end, so "M\n" becomes "M\nX"; without the move it would land at
      // the cursor.
      form_->RichEdit1->moveCursor(QTextCursor::End);
      form_->RichEdit1->insertPlainText(QString::fromStdString(step.substr(5)));
    } else if (step.rfind("dir:", 0) == 0) {
      // A directory takes the file's name, so that writing to that name fails while the editor
      // still holds the text it loaded.
      std::filesystem::remove(step.substr(4));
      std::filesystem::create_directory(step.substr(4));
    } else if (step.rfind("answer:", 0) == 0) {
      // Holds for all later steps too. A box without this button, such as an error message, is
      // closed by its default button.
      closer_->answer = ANSWERS.at(step.substr(7));
    } else if (step == "undo") {
      form_->RichEdit1->undo();
    } else {
      auto* button = form_->findChild<QAbstractButton*>(QString::fromStdString(step));
      ASSERT_NE(button, nullptr);
      // click() works on a hidden button as long as it is enabled, so without this check a case
      // could follow a path that no user can take.
      ASSERT_TRUE(button->isVisible()) << "a hidden button cannot be clicked";
      button->click();
    }
  }

  EXPECT_EQ(form_->RichEdit1->isVisible(), c.editor);
  EXPECT_EQ(form_->SaveButton->isVisible(), c.save);
  EXPECT_EQ(form_->CancelButton->isVisible(), c.cancel);
  EXPECT_EQ(form_->LogButton->isVisible(), c.view_log);
  EXPECT_EQ(form_->Edit_file_name(), c.edit_file_name);
  EXPECT_EQ(form_->RichEdit1->toPlainText().toStdString(), c.editor_text);
  for (const auto& [file, text] : c.files) EXPECT_EQ(Read_file(file), text) << file;
  // Questions and messages are counted apart, because one case can cause both:
  // FailedSaveInTheQuestionOpensNothing gets the question and then the message about the failed
  // save.
  std::vector<std::string> questions, messages;
  for (const std::string& seen : closer_->seen)
    (seen.rfind(QUESTION, 0) == 0 ? questions : messages).push_back(seen);
  if (c.asked.empty()) {
    EXPECT_EQ(questions, std::vector<std::string>{});
  } else {
    // Exactly one, so that a question asked twice for the same edits fails as well.
    ASSERT_EQ(questions.size(), 1u);
    // The "? |" behind the name makes the match end where the question ends, so a longer file name
    // would not pass.
    EXPECT_TRUE(questions[0].starts_with(QUESTION + c.asked + "? |")) << questions[0];
  }
  if (c.message.empty()) {
    EXPECT_EQ(messages, std::vector<std::string>{});
  } else {
    ASSERT_EQ(messages.size(), 1u);
    // Looks only for the file name in quotes; the rest of the message may be worded in any way.
    EXPECT_NE(messages[0].find("\"" + c.message + "\""), std::string::npos) << messages[0];
  }
  EXPECT_EQ(form_->bbar->Simple_text().toStdString(), c.status.empty() ? welcome : c.status);
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorTest, ::testing::ValuesIn(EDITOR_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening another folder with unsaved edits asks first; once there, the
// editor is closed, so that "Save" never writes the last folder's text into
// this one.
TEST_F(WindowStateTest, AnotherFolderAsksBeforeUnsavedEditsGo) {
  const struct {
    QMessageBox::StandardButton answer;
    bool opened;
    const char* main_1;  // the first folder's afterwards
  } cases[] = {{QMessageBox::Cancel, false, "M\n"},
               {QMessageBox::Discard, true, "M\n"},
               {QMessageBox::Save, true, "XM\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // A case that opened the other folder has changed the working directory of the whole process,
    // so each case first returns to the test's own.
    std::filesystem::current_path(dir_);
    Write_file("main.1", "M\n");
    // From the second case on the directory is already there, which create_directory accepts
    // without an error.
    std::filesystem::create_directory("other");
    Write_file("other/main.1", "O\n");
    Open_window();
    form_->MainParametersButton->click();
    // Put in at the cursor, which is at the start after a load: a save therefore gives "XM\n".
    form_->RichEdit1->insertPlainText("X");
    closer_->answer = c.answer;
    closer_->seen.clear();

    EXPECT_EQ(form_->Open_folder(QString::fromStdString((dir_ / "other").string())), c.opened);
    ASSERT_EQ(closer_->seen.size(), 1u);
    EXPECT_TRUE(closer_->seen[0].starts_with("Unsaved edits | Save the changes to main.1?"));
    // The program names its files relative to the working directory, so this decides which main.1
    // a later click opens.
    EXPECT_EQ(std::filesystem::current_path() == dir_ / "other", c.opened);
    // Read by its full path, since "main.1" alone may now mean the other folder's file.
    EXPECT_EQ(Read_file((dir_ / "main.1").string()), c.main_1);
    EXPECT_EQ(form_->RichEdit1->isVisible(), !c.opened);
    EXPECT_EQ(form_->SaveButton->isVisible(), !c.opened);
    if (c.opened) {
      // Both folders have a main.1, so only the text can tell that the new folder's was loaded.
      // The count of dialogs must stay at 1: no edits are left to ask about.
      form_->MainParametersButton->click();
      EXPECT_EQ(form_->RichEdit1->toPlainText(), "O\n");
      EXPECT_EQ(closer_->seen.size(), 1u) << "the edits were dealt with";
    }
    // Ends this case's window before the next case opens its own.
    Close_program();
  }
}

// Closing the window with unsaved edits asks first; an unattended run
// never waits for an answer.
TEST_F(WindowStateTest, ClosingTheWindowAsksBeforeUnsavedEditsGo) {
  // The unattended row has Save as its answer although no question may come: main.1 must stay
  // "M\n", so a save made without asking would show up.
  const struct {
    const char* name;
    QMessageBox::StandardButton answer;
    bool unattended, closes, asked;
    const char* main_1;
  } cases[] = {{"cancel", QMessageBox::Cancel, false, false, true, "M\n"},
               {"discard", QMessageBox::Discard, false, true, true, "M\n"},
               {"save", QMessageBox::Save, false, true, true, "XM\n"},
               {"unattended", QMessageBox::Save, true, true, false, "M\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write_file("main.1", "M\n");
    Open_window();
    form_->MainParametersButton->click();
    form_->RichEdit1->insertPlainText("X");
    // Past its first activation, the window takes the command line of an
    // unattended run.
    if (c.unattended) form_->Set_command_line({"demand.in1", "region.fil"});
    closer_->answer = c.answer;
    closer_->seen.clear();

    // close() returns false when the window refuses to close, which is how Cancel keeps both the
    // window and the edits.
    EXPECT_EQ(form_->close(), c.closes);
    EXPECT_EQ(form_->isVisible(), !c.closes);
    EXPECT_EQ(closer_->seen.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(Read_file("main.1"), c.main_1);
    Close_program();
  }
}

// The Edit menu's undo and redo, and the desktop's shortcuts, reach the
// editor while it is shown; a load leaves nothing to undo.
TEST_F(WindowStateTest, EditMenuUndoesAndRedoesTheEditorsText) {
  Write_file("main.1", "M\n");
  Write_file("allow.txt", "AL\n");
  Open_window();
  EXPECT_EQ(form_->Edit1->title(), "Edit");
  // Compares the actions themselves, and so their order in the menu as well.
  EXPECT_EQ(form_->Edit1->actions(), (QList<QAction*>{form_->Undo1, form_->Redo1}));
  EXPECT_EQ(form_->Undo1->text(), "Undo");
  EXPECT_EQ(form_->Redo1->text(), "Redo");
  // The expected keys come from Qt's bindings for the platform, so the test holds on desktops with
  // different shortcuts.
  EXPECT_EQ(form_->Undo1->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
  EXPECT_EQ(form_->Redo1->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
  // Undo first, then redo; the pair lets each stage below check both in one comparison.
  auto enabled = [this] { return std::pair{form_->Undo1->isEnabled(), form_->Redo1->isEnabled()}; };
  EXPECT_EQ(enabled(), std::pair(false, false));

  form_->MainParametersButton->click();
  EXPECT_EQ(enabled(), std::pair(false, false));
  form_->RichEdit1->setFocus();
  QTest::keyClicks(form_->RichEdit1, "ab");
  // Taken from the editor instead of being spelled out, so that the redo checks do not depend on
  // where the typing went in.
  const QString edited = form_->RichEdit1->toPlainText();
  EXPECT_EQ(enabled(), std::pair(true, false));
  form_->Undo1->trigger();
  // One undo removes both letters, as Qt joins characters typed in a row into a single step.
  EXPECT_EQ(form_->RichEdit1->toPlainText(), "M\n");
  // Undoing back to the loaded text counts as unedited, which is why UndoneEditsDoNotAsk expects
  // no question.
  EXPECT_FALSE(form_->RichEdit1->Has_unsaved_edits());
  EXPECT_EQ(enabled(), std::pair(false, true));
  form_->Redo1->trigger();
  EXPECT_EQ(form_->RichEdit1->toPlainText(), edited);
  EXPECT_TRUE(form_->RichEdit1->Has_unsaved_edits());

  // The same round trip by keyboard: the keys go to the editor itself, where the lines above used
  // the menu's actions.
  QTest::keySequence(form_->RichEdit1, QKeySequence::Undo);
  EXPECT_EQ(form_->RichEdit1->toPlainText(), "M\n");
  QTest::keySequence(form_->RichEdit1, QKeySequence::Redo);
  EXPECT_EQ(form_->RichEdit1->toPlainText(), edited);

  form_->CancelButton->click();
  EXPECT_EQ(enabled(), std::pair(false, false)) << "the editor is hidden";
  // Opens another file straight after a cancelled edit. Had the undo history survived the load,
  // undo could bring main.1's text back under the name allow.txt.
  form_->ChangeMatrixButton->click();
  EXPECT_EQ(form_->RichEdit1->toPlainText(), "AL\n");
  EXPECT_EQ(enabled(), std::pair(false, false)) << "nothing of main.1 to undo";
}

// ---- Help menu ------------------------------------------------------------

TEST_F(WindowStateTest, AboutShowsItsTextsAndClosesWithEnter) {
  Open_window();
  EXPECT_EQ(AboutBox->windowTitle(), "About Tervano");
  EXPECT_EQ(AboutBox->size(), QSize(298, 213));
  EXPECT_EQ(AboutBox->ProductName->text(), "Tervano");
  EXPECT_EQ(AboutBox->Version->text(), "Version 2.2b");
  EXPECT_FALSE(AboutBox->Copyright->text().isEmpty());
  EXPECT_TRUE(AboutBox->Comments->wordWrap());
  EXPECT_TRUE(AboutBox->OKButton->isDefault());
  // Shown twice, because the same dialog object is used again and must open as well after it has
  // been closed.
  for (int shown = 1; shown <= 2; ++shown) {
    // Returns only once ModalCloser has closed the dialog, so the entry and the hidden state can
    // be checked at once.
    form_->About1->trigger();
    EXPECT_EQ(closer_->seen.size(), static_cast<size_t>(shown));
    EXPECT_FALSE(AboutBox->isVisible());
  }
  // Only a title and the status: the dialog is no message box, so there is no text between them.
  EXPECT_EQ(closer_->seen.back(), "About Tervano | Welcome.....");
}

TEST_F(WindowStateTest, HelpOpensTheManualAtItsContentsAndReturns) {
  // The copy bears the name that Help_file() gives, in the test's directory.
  std::filesystem::copy_file(TERVANO_HELP_SOURCE, "tervanohelp.hlp");
  Open_window();
  form_->Help2->trigger();
  // The help is not modal, so ModalCloser leaves it alone and it is still open for the checks
  // below.
  EXPECT_TRUE(closer_->seen.empty());
  QWidget* window = Help_window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  auto* browser = window->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  const QString text = browser->toPlainText();
  EXPECT_TRUE(text.contains("Contents"));
  EXPECT_TRUE(text.contains("tervano-batch"));
}

// "Check inputs" checks the selected files and writes nothing.
TEST_F(WindowStateTest, CheckInputsShowsTheProblemsOfTheSelectedFiles) {
  Write_study_area();
  Open_window();
  // The study area has one region file and one demand file, which the window selects by itself;
  // they must be cleared to get the request for a selection.
  Clear_selections();
  form_->checkbutton->click();
  ASSERT_EQ(closer_->seen.size(), 1u);
  EXPECT_EQ(closer_->seen[0],
            "Check inputs | Select a region file and a demand scenario to check. | Welcome.....");

  Select(form_->FileListBox1, "region.fil");
  Select(form_->FileListBox2, "demand.in1");
  form_->checkbutton->click();
  ASSERT_EQ(closer_->seen.size(), 2u);
  // The last part shows that the result also goes to the status bar, which kept its welcome text
  // when nothing was selected.
  EXPECT_EQ(closer_->seen[1], "Check inputs | No problem found. | No problem found.");

  // Puts an "x" where an integer belongs, in the second line and second place. The message calls
  // it row 1, column 1, as both are counted from 0. Only the first line of the result, "1
  // problem:", reaches the status bar.
  Write_file("cov_all.0", "0 0 1 1\n0 x 1 1\n0 1 1 1\n");
  form_->checkbutton->click();
  ASSERT_EQ(closer_->seen.size(), 3u);
  EXPECT_EQ(closer_->seen[2],
            "Check inputs | 1 problem:\ncov_all.0: row 1, column 1: \"x\" is not an integer | 1 "
            "problem:");
  EXPECT_FALSE(File_exists("log.fil"));
}

TEST_F(WindowStateTest, MissingHelpFileIsReportedAndTheProgramGoesOn) {
  // No manual is copied into the directory beforehand, unlike in the test that opens the help.
  Open_window();
  form_->Help2->trigger();
  ASSERT_EQ(closer_->seen.size(), 1u);
  EXPECT_NE(closer_->seen[0].find("\"tervanohelp.hlp\" cannot be found"), std::string::npos);
  // A failed open must leave no empty help window behind.
  EXPECT_EQ(Help_window(), nullptr);
  // Any working control would do here: it shows that the window still reacts after the message.
  form_->CheckBox1->click();
  EXPECT_TRUE(form_->influencebutton->isVisible());
}

}  // namespace
}  // namespace tervano::testing
