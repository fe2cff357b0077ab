// The main window: the file lists, the parameter file editor, the run's
// buttons, bars and status, and the window's side of a run (the host).
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include "host/host.h"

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
class TrackBar;

class TForm1 : public QMainWindow, public Host {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The command line that the run reads (ParamStr(1) onward); at creation,
  // the program's arguments.
  void Set_command_line(const QStringList& arguments) { arguments_ = arguments; }

  QPushButton* Button1;
  QProgressBar* YearBar;
  TrackBar* Iterbar;
  QLabel* Iteration;
  QLabel* Label6;
  QLabel* Label7;
  QFrame* Panel1;
  QPushButton* Button2;
  PlainTextEditor* RichEdit1;
  QPushButton* SaveButton;
  QPushButton* Button3;
  QPushButton* Button4;
  QGroupBox* GroupBox1;
  QGroupBox* GroupBox2;
  QPushButton* BitBtn1;
  FileListBox* FileListBox1;
  FileListBox* FileListBox2;
  QLabel* maxdevlabel;
  QPushButton* Button5;
  QPushButton* calcprob;
  QPushButton* CancelButton;
  QPushButton* checkbutton;
  QMenuBar* MainMenu1;
  QMenu* Help1;
  QAction* Help2;
  QAction* About1;
  QCheckBox* CheckBox1;
  QPushButton* alloc2button;
  QPushButton* influencebutton;
  SimpleStatusBar* bbar;
  QLabel* Image1;
  QLabel* Image2;

  // Beyond the original form: the study area folder's menu, the results
  // (maps, charts, validation) and the form view of "main.1".
  QMenu* File1;
  QAction* OpenFolder1;
  Results_view* Results;
  Main_parameters_view* MainForm;

  // Makes a folder the current directory: the file lists and the results
  // follow it. Refused during a run; false when it cannot be entered.
  bool Open_folder(const QString& directory);
  void OpenFolder1Click();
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

  // The run's host.
  void Set_status(const std::string& text) override;
  void Process_messages() override;
  void Set_year_bar(int position) override;
  void Set_iter_bar_position(int position) override;
  void Set_iter_bar_sel_end(int sel_end) override;
  void Set_visible(Control control, bool visible) override;
  std::string Selected_file(FileList list) override;
  int Param_count() override;
  std::string Param_str(int i) override;
  void Beep(int frequency, int duration) override;
  void Show_error_dialog() override;
  void Show_finished_dialog() override;
  void Terminate() override;
  [[noreturn]] void End_process(int status) override;
  // A warning about an input shows in the status bar.
  void Model_message(const ModelMessage& message) override;

  // The run's events that the results follow: the charts pass by pass and
  // year by year, the map as each year's maps are written.
  void Run_started(const RunStart& start) override;
  void Year_started(const YearStart& year) override;
  void Pass_done(const PassReport& pass) override;
  void Year_solved(const YearReport& year) override;
  void Maps_written(const MapsReport& maps) override;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Create_controls();
  void Create_panel();
  void Create_menu();
  void Create_results();
  void Connect_handlers();
  void Open_parameter_file(const char* name);
  // Shows the form view beside the editor while it holds "main.1".
  void Show_form_view();

  QWidget* client_ = nullptr;
  bool live_view_ = true;
  int first_year_ = 0;

  QStringList arguments_;
  QElapsedTimer since_messages_;
};

extern TForm1* Form1;

}  // namespace tervano
