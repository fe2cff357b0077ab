// What the desktop tests share: the main window with its run calls
// recorded, a closer of modal dialogs, and small study areas on disk.
#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "Main_source.h"
#include "test_dir.h"

namespace tervano::testing {

// The main window, recording what a run shows and running a scripted action
// at each point where it has shown the run's progress (given its number,
// from 1): after each "Loading..." and each pass's status.
class ObservedForm : public TForm1 {
 public:
  ObservedForm();
  void Set_status(const std::string& text) override;
  void Set_year_bar(int position) override;
  void Progress_shown() override;
  void Beep(int frequency, int duration) override;
  void Maps_written(const MapsReport& maps) override;

  // What the window did, in order: "show BitBtn1", "hide calcprob" (the
  // Stop and probability-maps buttons once the window is shown),
  // "beep 1000 500", "year_bar 0", "status Loading...", "process_messages".
  std::vector<std::string> trace;
  std::vector<std::string> statuses;
  // What the status bar showed while each year's maps were written.
  std::vector<std::string> shown_while_writing;
  std::vector<int> year_bar;
  int messages = 0;
  std::function<void(int)> at_messages;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Closes every modal dialog as soon as it shows, with the Enter key (its
// default button). Notes each as "title | text | status bar text" (an error
// dialog with its own text and its reason before the status), also in
// the file "dialogs.seen", so that a test sees what a child process showed.
class ModalCloser : public QObject {
  Q_OBJECT
 public:
  ModalCloser();
  std::vector<std::string> seen;
  // A message box that has this button is closed with it instead.
  QMessageBox::StandardButton answer = QMessageBox::NoButton;

 private:
  void Close_active_dialog();
  QTimer timer_;
};

class WindowTest : public TempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program's forms in the test directory (the file lists see
  // its files) with this command line, shown and active; before_showing
  // may select list items before the first activation. The trace starts
  // once the window is shown.
  ObservedForm* Open_window(const QStringList& arguments = {},
                            const std::function<void()>& before_showing = {});
  // Presses a button that may start a run and waits until that run has
  // ended, its last dialog closed; at once when the press starts none.
  void Run_with(QAbstractButton* button);
  // Waits until the run under way has ended (at once when none is).
  void Wait_for_the_run();
  // Selects a file list's item by its text.
  static void Select(QWidget* list, const QString& name);
  // Leaves both file lists without a choice (the window chooses a folder's
  // only files itself).
  void Clear_selections();

  // A study area of 3 x 4 cells and two cover types that converges in each
  // of its two years: region file "region.fil", demand file "demand.in1".
  static void Write_study_area();
  // A full-size study area whose demand cannot be met: its iterations go on
  // until they are stopped (or the limit is reached).
  static void Write_unreachable_study_area();

  static std::string Dialogs_seen() { return Read_file("dialogs.seen"); }
  // A child process that ends the program leaves the window's trace, a line
  // per entry, in the file that Trace_seen reads.
  static void Keep_trace_at_exit();
  static std::string Trace_seen() { return Read_file("window.trace"); }

  // A death test's child process runs the test again from its start, in a
  // program of its own; after this call it works in this test's directory,
  // so that the test finds what the child wrote.
  void Share_directory_with_child();

  ObservedForm* form_ = nullptr;
  ModalCloser* closer_ = nullptr;
};

}  // namespace tervano::testing
