/*
 * Drives the real main window in tests and records what it does. ObservedForm notes each call in
 * its trace and then passes it on to TForm1, so the window behaves as usual. ModalCloser answers
 * dialogs from a timer while the test's own code is blocked in them. WindowTest ties these
 * together: SetUp prepares the directory and the closer, Open_window starts the program, Run_with
 * presses a button and waits for the run's end, and TearDown closes the program before the closer
 * and the directory go.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "controls.h"
#include "error_dialog.h"
#include "program.h"
#include "study_area.h"

namespace tervano::testing {

// The form filters the events of these two buttons to learn when they are shown or hidden.
ObservedForm::ObservedForm() {
  StopButton->installEventFilter(this);
  calcprob->installEventFilter(this);
}

// Any object other than StopButton is traced as "calcprob", so watching a third one needs a name
// of its own here. The event still goes on to TForm1.
bool ObservedForm::eventFilter(QObject* watched, QEvent* event) {
  const char* name = watched == StopButton ? "BitBtn1" : "calcprob";
  if (event->type() == QEvent::Show) trace.push_back(std::string("show ") + name);
  if (event->type() == QEvent::Hide) trace.push_back(std::string("hide ") + name);
  return TForm1::eventFilter(watched, event);
}

// The entry is made before the base call, so anything traced during that call comes after it.
void ObservedForm::Set_status(const std::string& text) {
  trace.push_back("status " + text);
  statuses.push_back(text);
  TForm1::Set_status(text);
}

void ObservedForm::Set_year_bar(int position) {
  trace.push_back("year_bar " + std::to_string(position));
  year_bar.push_back(position);
  TForm1::Set_year_bar(position);
}

void ObservedForm::Beep(int frequency, int duration) {
  trace.push_back("beep " + std::to_string(frequency) + " " + std::to_string(duration));
  TForm1::Beep(frequency, duration);
}

// at_messages is optional and runs before TForm1's own handling; a test can use it to look at the
// window or act on it in the middle of a run.
void ObservedForm::Progress_shown() {
  trace.push_back("process_messages");
  ++messages;
  if (at_messages) at_messages(messages);
  TForm1::Progress_shown();
}

// Reads the status bar before TForm1 handles the report and can change it.
void ObservedForm::Maps_written(const MapsReport& maps) {
  shown_while_writing.push_back(bbar->Shown_text().toStdString());
  TForm1::Maps_written(maps);
}

// A modal dialog runs an event loop of its own, in which this timer keeps firing; that is how a
// dialog gets closed while the code that opened it waits.
ModalCloser::ModalCloser() {
  connect(&timer_, &QTimer::timeout, this, &ModalCloser::Close_active_dialog);
  timer_.start(5);
}

// Notes the title, the texts of a known kind of dialog and the status bar's text, joined by " | ",
// and only then closes the dialog, as its widgets may be gone afterwards.
void ModalCloser::Close_active_dialog() {
  QWidget* dialog = QApplication::activeModalWidget();
  if (dialog == nullptr || !dialog->isVisible()) return;
  std::string note = dialog->windowTitle().toStdString();
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) note += " | " + box->text().toStdString();
  if (auto* error = qobject_cast<Terrorbox*>(dialog))
    note +=
        " | " + error->Label2->text().toStdString() + " | " + error->Detail->text().toStdString();
  // A dialog can come up while there is no main window.
  if (Form1 != nullptr) note += " | " + Form1->bbar->Simple_text().toStdString();
  seen.push_back(note);
  // Appended to a file as well, so the notes outlast the process.
  std::ofstream("dialogs.seen", std::ios::app) << note << "\n";
  // Presses the chosen answer where the box offers it; any other dialog gets the Return key.
  if (auto* box = qobject_cast<QMessageBox*>(dialog); box && box->button(answer)) {
    box->button(answer)->click();
    return;
  }
  QTest::keyClick(dialog, Qt::Key_Return);
}

namespace {
constexpr const char* SHARED_DIRECTORY = "TERVANO_UI_TEST_DIRECTORY";
}

// A process that inherits the variable works in its parent's directory instead of its own. The
// closer is made before any window, so it also answers dialogs that come up at start.
void WindowTest::SetUp() {
  TempDirTest::SetUp();
  if (const char* shared = std::getenv(SHARED_DIRECTORY)) {
    std::filesystem::current_path(shared);
    std::filesystem::remove(dir_);  // the child's own, still empty
  }
  closer_ = new ModalCloser;
}

// The closer outlives Close_program to answer dialogs raised while closing. Unsetting the variable
// keeps the next test from moving into this test's directory.
void WindowTest::TearDown() {
  Close_program();
  form_ = nullptr;
  delete closer_;
  unsetenv(SHARED_DIRECTORY);
  TempDirTest::TearDown();
}

void WindowTest::Share_directory_with_child() { setenv(SHARED_DIRECTORY, dir_.c_str(), 1); }

// before_showing runs with form_ set but the program not yet started. The trace is emptied after
// the start, so it leaves out the start's own entries; statuses and year_bar are not cleared.
ObservedForm* WindowTest::Open_window(const QStringList& arguments,
                                      const std::function<void()>& before_showing) {
  form_ = new ObservedForm;
  form_->Set_command_line(arguments);
  if (before_showing) before_showing();
  Start_program(form_);
  form_->trace.clear();
  EXPECT_TRUE(QTest::qWaitForWindowActive(form_));
  return form_;
}

void WindowTest::Run_with(QAbstractButton* button) {
  button->click();
  Wait_for_the_run();
}

// Returns at once if the click started no run or the run is already over.
void WindowTest::Wait_for_the_run() {
  if (!form_->Run_under_way()) return;
  // The run's end comes through the event loop: it cannot have been
  // signalled before the spy is made.
  QSignalSpy ended(&form_->Worker(), &Run_worker::Ended);
  constexpr int GIVE_UP_MS = 10 * 60 * 1000;  // a hung run fails, never hangs the suite
  ASSERT_TRUE(ended.wait(GIVE_UP_MS)) << "the run did not end";
}

// atexit takes a plain function, so the lambda cannot capture the form and reaches it through
// Form1, which must still be the ObservedForm at exit.
void WindowTest::Keep_trace_at_exit() {
  std::atexit([] {
    std::ofstream out("window.trace");
    for (const std::string& entry : static_cast<ObservedForm*>(Form1)->trace) out << entry << "\n";
  });
}

// Exactly one entry must match; otherwise the test fails and the selection stays as it was.
void WindowTest::Select(QWidget* list, const QString& name) {
  auto* box = qobject_cast<QListWidget*>(list);
  ASSERT_NE(box, nullptr);
  const QList<QListWidgetItem*> items = box->findItems(name, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1) << name.toStdString();
  box->setCurrentItem(items.first());
}

void WindowTest::Clear_selections() {
  for (QListWidget* list : {static_cast<QListWidget*>(form_->FileListBox1),
                            static_cast<QListWidget*>(form_->FileListBox2)}) {
    // Qt keeps the current item apart from the selection, so both are reset.
    list->clearSelection();
    list->setCurrentItem(nullptr);
  }
}

namespace {

// Two cover types, one factor, random ages; the tolerances of 5 and 10 %
// put the tolerance at 51 on the iteration bar.
const StudyArea CONVERGING_AREA = {
    {"main.1", "2 1 1 1\n3 4\n1\n0 0\n0 1\n0.1 0.1\n0 5 10\n2000 2002\n0\n0\n0\n1 10\n0\n0\n"},
    {"cov_all.0", "0 0 0 0\n0 0 1 1\n1 1 1 1\n"},
    {"sc1gr0.fil", "3.3 3.0 2.7 2.4\n2.1 1.8 1.5 1.2\n0.9 0.6 0.3 0.0\n"},
    {"alloc1.reg", "0 -1.5 1 1.0 0\n1 1.5 1 -1.0 0\n"},
    {"allow.txt", "1 1\n1 1\n"},
    {"region.fil", "0 0 0 0\n0 0 0 0\n0 0 0 0\n"},
    {"demand.in1", "2\n6 6\n7 5\n8 4\n"},
};

}  // namespace

// Each demand row adds up to the map's 12 cells (6 + 6, 7 + 5, 8 + 4), so the demand can be met.
void WindowTest::Write_study_area() { Write_run_directory(CONVERGING_AREA); }

// The map has 108 x 128 = 13824 cells, 6912 of each type at the start, while the demand for type 0
// rises to 20000, which no pass can reach.
void WindowTest::Write_unreachable_study_area() {
  Write_run_directory(
      CONVERGING_AREA,
      {{"main.1",
        "2 1 1 1\n108 128\n1\n0 0\n0 1\n0.1 0.1\n0 5 10\n2000 2001\n0\n0\n0\n1 10\n0\n0\n"},
       {"cov_all.0", Grid_text(108, 128, [](int, int col) { return col < 64 ? "0" : "1"; })},
       {"sc1gr0.fil", Grid_text(108, 128,
                                [](int, int col) {
                                  std::ostringstream value;
                                  // Falls from 6.4 in the first column to 0.05 in the last.
                                  value << (128 - col) * 0.05;
                                  return value.str();
                                })},
       {"region.fil", Grid_text(108, 128, [](int, int) { return "0"; })},
       // More area than the map holds.
       {"demand.in1", "1\n6912 6912\n20000 0\n"}});
}

}  // namespace tervano::testing
