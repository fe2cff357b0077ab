// The main window: the file lists, the parameter file editor, the run's
// buttons, bars and status, and the window's side of a run (the host).
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "output_folder.h"
#include "run_worker.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace tervano {

class FileListBox;
class Main_parameters_view;
class PlainTextEditor;
class Results_view;
class SimpleStatusBar;
class Time_left_field;
class TrackBar;

class TForm1 : public QMainWindow, public Run_watcher {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The command line that the run reads (ParamStr(1) onward); at creation,
  // the program's arguments.
  void Set_command_line(const QStringList& arguments) { arguments_ = arguments; }

  // The form's components in its declared order. The buttons that the form
  // names by number are named here for what they do; their object names
  // stay the form's (RunButton is "Button1", MainParametersButton
  // "Button2", RegressionButton "Button3", LogButton "Button4",
  // ChangeMatrixButton "Button5", StopButton "BitBtn1"), and so do their
  // handlers (Button1Click ...).
  QPushButton* RunButton;
  QProgressBar* YearBar;
  TrackBar* Iterbar;
  QLabel* Iteration;
  QLabel* Label6;
  QLabel* Label7;
  QFrame* Panel1;
  QPushButton* MainParametersButton;
  PlainTextEditor* RichEdit1;
  QPushButton* SaveButton;
  QPushButton* RegressionButton;
  QPushButton* LogButton;
  QGroupBox* GroupBox1;
  QGroupBox* GroupBox2;
  QPushButton* StopButton;
  FileListBox* FileListBox1;
  FileListBox* FileListBox2;
  QLabel* maxdevlabel;
  QPushButton* ChangeMatrixButton;
  QPushButton* calcprob;
  QPushButton* CancelButton;
  QPushButton* checkbutton;
  QMenuBar* MainMenu1;
  QMenu* Help1;
  QAction* Help2;
  QAction* About1;
  QCheckBox* CheckBox1;
  // Beyond the original form: "Large study area", the large capacities of
  // the run.
  QCheckBox* LargeBox;
  // Beyond the original form: "Fast solver", the run's way of finding its
  // iteration variables (unticked: the classic step).
  QCheckBox* FastSolverBox;
  QPushButton* alloc2button;
  QPushButton* influencebutton;
  SimpleStatusBar* bbar;
  // Beyond the original form: the status bar's field of the run's time left.
  Time_left_field* TimeLeft;
  QLabel* Image1;
  QLabel* Image2;

  // Beyond the original form: the study area folder's menu, the results
  // (maps, charts, validation) and the form view of "main.1".
  QMenu* File1;
  QAction* OpenFolder1;
  // An ensemble folder of tervano-ensemble shown in the results' own tab.
  QAction* OpenEnsemble1;
  // Beyond the original form: where a run writes (the study folder unless
  // another is chosen), and the status bar's field that names another.
  QAction* OutputFolder1;
  QAction* StudyFolderOutput1;
  QLabel* OutputLabel;
  // The editor's undo and redo, with the desktop's shortcuts.
  QMenu* Edit1;
  QAction* Undo1;
  QAction* Redo1;
  Results_view* Results;
  Main_parameters_view* MainForm;

  // Makes a folder the current directory: the file lists and the results
  // follow it. Refused during a run (the run works in the current
  // directory); false when it cannot be entered.
  bool Open_folder(const QString& directory);
  // The folder the next run writes into and the results views read ("" or
  // the study folder: the study folder).
  void Set_output_folder(const QString& folder);
  // The seed of the runs' random generator (none: its default state).
  void Set_seed(std::optional<std::uint32_t> seed) { seed_ = seed; }
  const Output_folder& Output() const { return output_; }
  void OutputFolder1Click();
  void OpenFolder1Click();
  void OpenEnsemble1Click();
  // Shows the ensemble folder's maps and envelopes, the study area's
  // classes naming its types; false (and why in the status bar) when it
  // is no ensemble folder.
  bool Open_ensemble(const QString& directory);
  // Whether the map and the charts follow a run as it goes (on by default).
  void Set_live_view(bool live) { live_view_ = live; }

  // Event handlers. A handler may throw File_error; the connection shows it
  // in a message box and the program goes on.
  void Button1Click();
  void Button2Click();
  void SaveButtonClick();
  void Button3Click();
  void Button4Click();
  void BitBtn1Click();
  void Button5Click();
  void calcprobClick();
  void CancelButtonClick();
  void checkbuttonClick();
  void Help2Click();
  void About1Click();
  void CheckBox1Click();
  void influencebuttonClick();
  void alloc2buttonClick();
  void testcommandline();

  // The run's events, shown as the window shows a run. They come on the
  // window's thread while the run works on its own (see Run_worker).
  void Log_opened() override;
  void Year_started(const YearStart& year) override;
  void Iterations_started(const IterationStart& start) override;
  void Pass_done(const PassReport& pass) override;
  // The charts take every pass; the bars and the status show the last.
  void Passes_done(std::span<const PassReport> passes) override;
  void Year_solved(const YearReport& year) override;
  void Year_ended(int year) override;
  void Model_message(const ModelMessage& message) override;
  void Run_finished(const RunEnd& end) override;
  void Run_failed(const RunFailure& failure) override;
  void Run_stopped(const RunStop& stop) override;
  // After the run's last event: the window ready for the next run, or the
  // end of an unattended program.
  void Run_ended(const RunResult& result) override;

  // The mode the probability-maps button has switched on for the next run.
  bool Probability_maps_only() const { return probability_maps_only_; }
  // The file the editor pane shows, which "Save" writes.
  const std::string& Edit_file_name() const { return edit_file_name_; }
  bool Run_under_way() const { return worker_->Running(); }
  const Run_worker& Worker() const { return *worker_; }

  // What the window shows of a run; a test may watch them.
  virtual void Set_status(const std::string& text);
  // The window has shown a "Loading..." status or a pass's status: where
  // the window once handled its pending messages inside the run. A test
  // may act there.
  virtual void Progress_shown() {}
  virtual void Set_year_bar(int position);
  virtual void Beep(int frequency, int duration);

  // The run's events that the results follow: the charts pass by pass and
  // year by year, the map as each year's maps are written.
  void Run_started(const RunStart& start) override;
  void Maps_written(const MapsReport& maps) override;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // A run asked for by the run button, the probability-maps button or the
  // activation with two arguments.
  void Start_run();
  // The two file names, from the lists or the command line; false (with the
  // status text) when one is missing.
  bool Choose_input_files(RunRequest& request);
  void Show_error(const QString& reason, bool stopped);
  // Started with two or more arguments: the run ends the program.
  bool Unattended() const { return arguments_.size() >= 2; }
  void Ready_for_next_run();
  // What must not happen during a run (a second run, another folder, a
  // check of the files the run is writing, other capacities) is disabled
  // while it works.
  void Enable_run_requests(bool enabled);
  void Show_pass(const PassReport& pass);
  void Reset_run_state();
  void Select_only_files();
  [[noreturn]] void End_process(int status);
  void Terminate();
  void Create_controls();
  void Create_panel();
  void Anchor_to_the_window_width();
  void Create_menu();
  void Create_results();
  void Connect_handlers();
  void Open_parameter_file(const char* name);
  // Whether the editor's text may be replaced or closed: it holds no unsaved
  // edits, or the user saved or discarded them; false when the user cancels.
  // An unattended run never waits for an answer. Throws File_error when the
  // save fails.
  bool Edits_may_go();
  void Update_undo_actions();
  // Shows the form view beside the editor while it holds "main.1".
  void Show_form_view();
  void Show_form_edit(const QString& text);

  QWidget* client_ = nullptr;
  bool live_view_ = true;
  int first_year_ = 0;

  QStringList arguments_;
  std::string edit_file_name_;
  bool probability_maps_only_ = false;
  std::unique_ptr<Run_worker> worker_;
  Output_folder output_;
  std::optional<std::uint32_t> seed_;
  bool activated_before_ = false;
  bool shown_before_ = false;
};

extern TForm1* Form1;

}  // namespace tervano
