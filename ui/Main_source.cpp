#include "Main_source.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "about.h"
#include "anchors.h"
#include "application.h"
#include "beep.h"
#include "controls.h"
#include "error_dialog.h"
#include "finish.h"
#include "help.h"
#include "input_check.h"
#include "main_parameters_view.h"
#include "pictures.h"
#include "plain_message.h"
#include "results_view.h"
#include "time_left_field.h"
#include "unsaved_edits.h"

namespace tervano {

TForm1* Form1 = nullptr;

namespace {

// The original client area below the menu: the panel, the run's buttons
// and bars. The results area below it takes the rest of the window.
constexpr int CLIENT_WIDTH = 773;
constexpr int CLIENT_HEIGHT = 292;
constexpr int STATUS_BAR_HEIGHT = 22;
constexpr int RESULTS_HEIGHT = 470;
constexpr int WINDOW_WIDTH = 1100;
// The smallest window: as wide as the form, where its controls stand at
// their form positions, and high enough for the results below to read.
constexpr int MINIMUM_WIDTH = CLIENT_WIDTH;
constexpr int MINIMUM_HEIGHT = 560;
// The editor and the form of "main.1" beside the results in the smallest
// window; both scroll what they cannot show.
constexpr int EDITOR_MINIMUM_WIDTH = 180;
constexpr int FORM_MINIMUM_WIDTH = 220;

const QColor GREEN(0, 128, 0);
const QColor SCROLL_BAR_GREY(200, 200, 200);

QPushButton* Make_button(const char* name, const QString& caption, QWidget* parent, int left,
                         int top, int width, int height) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(left, top, width, height);
  return button;
}

void Set_text_colour(QWidget* widget, const QColor& colour, QPalette::ColorRole role) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

void Set_background(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  // The first form made: the fonts of all forms resolve from here on.
  Install_font_substitutes();
  setObjectName("Form1");
  setWindowTitle("Tervano v2.3");
  setWindowIcon(Program_icon());
  setFont(Pixel_font("MS Sans Serif", 11));
  Set_background(this, palette().color(QPalette::Button));

  const QStringList program_arguments = QCoreApplication::arguments();
  arguments_ = program_arguments.mid(1);
  worker_ = std::make_unique<Run_worker>(*this);

  Create_controls();
  Create_menu();
  Create_results();
  Connect_handlers();

  setMinimumSize(MINIMUM_WIDTH, MINIMUM_HEIGHT);
  resize(WINDOW_WIDTH,
         MainMenu1->sizeHint().height() + CLIENT_HEIGHT + RESULTS_HEIGHT + STATUS_BAR_HEIGHT);
  // The form's place, unless the larger window would reach past the screen.
  move(287, 172);
  if (const QScreen* shown_on = screen()) {
    const QRect area = shown_on->availableGeometry();
    if (!area.contains(QRect(pos(), size())))
      move(area.left() + std::max(0, (area.width() - width()) / 2),
           area.top() + std::max(0, (area.height() - height()) / 2));
  }
}

TForm1::~TForm1() {
  // A run under way ends before the window it reports to.
  worker_.reset();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::Create_controls() {
  auto* centre = new QWidget(this);
  centre->setObjectName("centre");
  auto* client = new QWidget(centre);
  client->setObjectName("client");
  // As wide as the window, never narrower than the form.
  client->setMinimumWidth(CLIENT_WIDTH);
  client->setFixedHeight(CLIENT_HEIGHT);
  client->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  client_ = client;
  auto* layout = new QVBoxLayout(centre);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(client);
  setCentralWidget(centre);

  // Declared order of the form.
  RunButton = Make_button("Button1", "Run Tervano", client, 12, 205, 143, 41);

  YearBar = new QProgressBar(client);
  YearBar->setObjectName("YearBar");
  YearBar->setGeometry(480, 228, 233, 17);
  YearBar->setRange(0, 100);
  YearBar->setValue(0);
  YearBar->setTextVisible(false);

  Iterbar = new TrackBar(client);
  Iterbar->setObjectName("Iterbar");
  Iterbar->setGeometry(8, 264, 713, 25);
  Iterbar->setRange(0, 100);
  Iterbar->setValue(0);
  Iterbar->setTickPosition(QSlider::TicksBelow);
  Iterbar->setTickInterval(1);
  Iterbar->setSingleStep(2);

  Iteration = Make_label("Iteration", "Iteration", client, 16, 246);
  Iteration->setFont(Pixel_font("Arial", 13));
  Set_text_colour(Iteration, GREEN, QPalette::WindowText);
  Iteration->adjustSize();

  Label6 = Make_label("Label6", "Finish", client, 724, 230);

  Label7 = Make_label("Label7", "Years", client, 480, 204);
  Label7->setFont(Pixel_font("Arial", 13));
  Set_text_colour(Label7, GREEN, QPalette::WindowText);
  Label7->adjustSize();

  Create_panel();

  LogButton = Make_button("Button4", "View LOG-file", client, 328, 205, 145, 41);
  LogButton->hide();

  StopButton = Make_button("BitBtn1", "Stop", client, 160, 205, 161, 41);
  StopButton->setIcon(Abort_glyph());
  StopButton->hide();

  maxdevlabel = new QLabel("Maximum deviation large", client);
  maxdevlabel->setObjectName("maxdevlabel");
  maxdevlabel->setGeometry(66, 248, 138, 14);
  // The form's size: a substitute font wider than the form's is narrowed
  // until the text fits.
  QFont bold = Pixel_font("Arial", 11);
  bold.setBold(true);
  for (int stretch = 100; stretch > 80; stretch -= 2) {
    bold.setStretch(stretch);
    if (QFontMetrics(bold).horizontalAdvance(maxdevlabel->text()) <= 138) break;
  }
  maxdevlabel->setFont(bold);
  maxdevlabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Set_text_colour(maxdevlabel, Qt::red, QPalette::WindowText);
  Set_background(maxdevlabel, SCROLL_BAR_GREY);
  maxdevlabel->hide();

  bbar = new SimpleStatusBar(this);
  bbar->setObjectName("bbar");
  bbar->setFixedHeight(STATUS_BAR_HEIGHT);
  bbar->Set_simple_text("Welcome.....");
  setStatusBar(bbar);
  TimeLeft = new Time_left_field(bbar);
  bbar->addPermanentWidget(TimeLeft);
  OutputLabel = new QLabel(bbar);
  OutputLabel->setObjectName("OutputLabel");
  OutputLabel->setTextFormat(Qt::PlainText);
  OutputLabel->hide();
  bbar->addPermanentWidget(OutputLabel);

  Image1 = new QLabel(client);
  Image1->setObjectName("Image1");
  Image1->setGeometry(726, 248, 33, 33);
  Image1->setPixmap(Program_icon_pixmap(33));
  Anchor_to_the_window_width();
}

// The panel, the two bars and what stands at their right ends follow the
// window's width; at the form's width all stand where the form puts them.
void TForm1::Anchor_to_the_window_width() {
  auto* anchors = new Anchors(client_, CLIENT_WIDTH);
  for (QWidget* control : std::initializer_list<QWidget*>{Panel1, YearBar, Iterbar})
    anchors->Add(control, Anchor::stretch);
  for (QWidget* control : std::initializer_list<QWidget*>{Label6, Image1})
    anchors->Add(control, Anchor::right);
}

void TForm1::Create_panel() {
  Panel1 = new QFrame(client_);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(2, 0, 761, 201);
  Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Set_background(Panel1, palette().color(QPalette::Dark));

  MainParametersButton = Make_button("Button2", "Main parameters", Panel1, 9, 40, 150, 21);
  SaveButton = Make_button("SaveButton", "Save", Panel1, 321, 145, 150, 21);
  SaveButton->hide();
  RegressionButton = Make_button("Button3", "Regression results", Panel1, 166, 16, 150, 21);

  GroupBox1 = new QGroupBox("Demand scenario", Panel1);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(165, 66, 150, 98);
  GroupBox2 = new QGroupBox("Area restrictions", Panel1);
  GroupBox2->setObjectName("GroupBox2");
  GroupBox2->setGeometry(8, 66, 149, 97);

  // The lists lie inside the group boxes' frames; their places are given
  // within the panel.
  FileListBox1 = new FileListBox("regi*.*", GroupBox2);
  FileListBox1->setObjectName("FileListBox1");
  FileListBox1->setGeometry(36 - 8, 87 - 66, 95, 70);
  FileListBox2 = new FileListBox("demand.in?", GroupBox1);
  FileListBox2->setObjectName("FileListBox2");
  FileListBox2->setGeometry(188 - 165, 83 - 66, 96, 72);

  ChangeMatrixButton = Make_button("Button5", "Change matrix", Panel1, 166, 40, 150, 21);
  calcprob = Make_button("calcprob", "Calculate probability maps", Panel1, 9, 170, 310, 21);
  CancelButton = Make_button("CancelButton", "Cancel", Panel1, 321, 170, 150, 21);
  CancelButton->hide();
  // In the free place of the right-hand column, above Save.
  checkbutton = Make_button("checkbutton", "Check inputs", Panel1, 321, 120, 150, 21);
  // Beside the file lists, above "Check inputs", which follows it.
  LargeBox = new QCheckBox("Large study area", Panel1);
  LargeBox->setObjectName("LargeBox");
  LargeBox->setGeometry(323, 92, 148, 25);
  Set_text_colour(LargeBox, Qt::white, QPalette::WindowText);
  // Above it, in the place the neighbourhood buttons leave free.
  FastSolverBox = new QCheckBox("Fast solver", Panel1);
  FastSolverBox->setObjectName("FastSolverBox");
  FastSolverBox->setGeometry(323, 66, 148, 25);
  FastSolverBox->setToolTip(
      "Find the iteration variables by Newton steps, in a small fraction of the passes\n"
      "(the same pass, rules and tolerances as the classic damped random step)");
  Set_text_colour(FastSolverBox, Qt::white, QPalette::WindowText);

  CheckBox1 = new QCheckBox("Neighborhood variables", Panel1);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(10, 14, 145, 25);
  Set_text_colour(CheckBox1, Qt::white, QPalette::WindowText);

  alloc2button = Make_button("alloc2button", "Neighborhood result", Panel1, 321, 16, 150, 21);
  Set_text_colour(alloc2button, Qt::blue, QPalette::ButtonText);
  alloc2button->hide();
  influencebutton =
      Make_button("influencebutton", "Neighborhood setting", Panel1, 321, 40, 150, 21);
  influencebutton->hide();

  Image2 = new QLabel(Panel1);
  Image2->setObjectName("Image2");
  Image2->setGeometry(496, 8, 273, 193);
  Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image2->setPixmap(Land_cover_picture(248, 180));

  // The editor lies above the picture.
  RichEdit1 = new PlainTextEditor(Panel1);
  RichEdit1->setObjectName("RichEdit1");
  RichEdit1->setGeometry(474, 2, 279, 191);
  RichEdit1->hide();
}

void TForm1::Create_menu() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  File1 = MainMenu1->addMenu("File");
  File1->setObjectName("File1");
  OpenFolder1 = File1->addAction("Open study area folder...");
  OpenFolder1->setObjectName("OpenFolder1");
  OpenEnsemble1 = File1->addAction("Open ensemble folder...");
  OpenEnsemble1->setObjectName("OpenEnsemble1");
  OutputFolder1 = File1->addAction("Output folder...");
  OutputFolder1->setObjectName("OutputFolder1");
  StudyFolderOutput1 = File1->addAction("Output into the study folder");
  StudyFolderOutput1->setObjectName("StudyFolderOutput1");
  StudyFolderOutput1->setEnabled(false);
  Edit1 = MainMenu1->addMenu("Edit");
  Edit1->setObjectName("Edit1");
  Undo1 = Edit1->addAction("Undo");
  Undo1->setObjectName("Undo1");
  Undo1->setShortcuts(QKeySequence::Undo);
  Redo1 = Edit1->addAction("Redo");
  Redo1->setObjectName("Redo1");
  Redo1->setShortcuts(QKeySequence::Redo);
  Update_undo_actions();
  Help1 = MainMenu1->addMenu("Help");
  Help1->setObjectName("Help1");
  Help2 = Help1->addAction("Help");
  Help2->setObjectName("Help2");
  About1 = Help1->addAction("About");
  About1->setObjectName("About1");
  setMenuBar(MainMenu1);
}

// The results below the original client area: the editor (grown from its
// place in the panel), the form view of "main.1" and the results' tabs,
// whose map view shows the panel's picture while there is no map.
void TForm1::Create_results() {
  auto* splitter = new QSplitter(Qt::Horizontal, centralWidget());
  splitter->setObjectName("resultsSplitter");
  splitter->setChildrenCollapsible(false);
  RichEdit1->setParent(splitter);
  splitter->addWidget(RichEdit1);
  RichEdit1->setMinimumWidth(EDITOR_MINIMUM_WIDTH);
  MainForm = new Main_parameters_view(splitter);
  MainForm->setMinimumWidth(FORM_MINIMUM_WIDTH);
  MainForm->hide();
  splitter->addWidget(MainForm);
  Results = new Results_view(Image2, splitter);
  splitter->addWidget(Results);
  splitter->setStretchFactor(2, 1);
  static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(splitter, 1);
}

void TForm1::Connect_handlers() {
  auto on_click = [this](QPushButton* button, void (TForm1::*handler)()) {
    connect(button, &QPushButton::clicked, this,
            [this, handler] { Run_handler([this, handler] { (this->*handler)(); }); });
  };
  on_click(RunButton, &TForm1::Button1Click);
  on_click(MainParametersButton, &TForm1::Button2Click);
  on_click(SaveButton, &TForm1::SaveButtonClick);
  on_click(RegressionButton, &TForm1::Button3Click);
  on_click(LogButton, &TForm1::Button4Click);
  on_click(StopButton, &TForm1::BitBtn1Click);
  on_click(ChangeMatrixButton, &TForm1::Button5Click);
  on_click(calcprob, &TForm1::calcprobClick);
  on_click(CancelButton, &TForm1::CancelButtonClick);
  on_click(checkbutton, &TForm1::checkbuttonClick);
  on_click(influencebutton, &TForm1::influencebuttonClick);
  on_click(alloc2button, &TForm1::alloc2buttonClick);
  connect(CheckBox1, &QCheckBox::toggled, this,
          [this] { Run_handler([this] { CheckBox1Click(); }); });
  connect(Help2, &QAction::triggered, this, [this] { Run_handler([this] { Help2Click(); }); });
  connect(About1, &QAction::triggered, this, [this] { Run_handler([this] { About1Click(); }); });
  connect(OpenFolder1, &QAction::triggered, this,
          [this] { Run_handler([this] { OpenFolder1Click(); }); });
  connect(OpenEnsemble1, &QAction::triggered, this,
          [this] { Run_handler([this] { OpenEnsemble1Click(); }); });
  connect(OutputFolder1, &QAction::triggered, this,
          [this] { Run_handler([this] { OutputFolder1Click(); }); });
  connect(StudyFolderOutput1, &QAction::triggered, this, [this] { Set_output_folder({}); });
  connect(RichEdit1, &QPlainTextEdit::textChanged, this, [this] {
    if (MainForm->isVisible()) MainForm->Show_text(RichEdit1->toPlainText());
  });
  // Queued: the form's rows follow the new text, and they cannot be made
  // afresh inside the edit of one of them.
  connect(MainForm, &Main_parameters_view::Text_edited, this, &TForm1::Show_form_edit,
          Qt::QueuedConnection);
  connect(Undo1, &QAction::triggered, RichEdit1, &QPlainTextEdit::undo);
  connect(Redo1, &QAction::triggered, RichEdit1, &QPlainTextEdit::redo);
  for (auto signal : {&QPlainTextEdit::undoAvailable, &QPlainTextEdit::redoAvailable})
    connect(RichEdit1, signal, this, &TForm1::Update_undo_actions);
  connect(RichEdit1, &PlainTextEditor::Shown_or_hidden, this, &TForm1::Update_undo_actions);
}

// Undo and redo reach the editor only while it is shown, so that nothing
// changes a text the user cannot see.
void TForm1::Update_undo_actions() {
  const bool shown = RichEdit1->isVisibleTo(this);
  Undo1->setEnabled(shown && RichEdit1->document()->isUndoAvailable());
  Redo1->setEnabled(shown && RichEdit1->document()->isRedoAvailable());
}

// ---- Window events --------------------------------------------------------

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The activation handler runs once the activation itself is complete, so
  // that a run it starts does not handle messages inside the window system's
  // activation sequence.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    QTimer::singleShot(0, this, [this] { Run_handler([this] { testcommandline(); }); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A run owns the model state and its log until it ends: closing the window
  // then is refused (Stop ends a run).
  if (Run_under_way()) {
    event->ignore();
    return;
  }
  bool may_close = false;
  Run_handler([&] { may_close = Edits_may_go(); });
  if (!may_close) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// ---- The run's handlers ---------------------------------------------------

void TForm1::Button1Click() { Start_run(); }

void TForm1::BitBtn1Click() { worker_->Stop(); }

// Toggles the probability-maps-only mode, then runs.
void TForm1::calcprobClick() {
  probability_maps_only_ = !probability_maps_only_;
  Start_run();
}

// The first activation with two or more arguments runs them.
void TForm1::testcommandline() {
  if (activated_before_) return;
  activated_before_ = true;
  if (arguments_.size() >= 2) Start_run();
}

bool TForm1::Choose_input_files(RunRequest& request) {
  const std::string demand_selected =
      QFile::encodeName(FileListBox2->Selected_item()).toStdString();
  if (demand_selected.empty()) {
    if (arguments_.size() < 2) {
      Set_status("select demand");
      return false;
    }
    request.demand_file = QFile::encodeName(arguments_[0]).toStdString();
  }
  const std::string region_selected =
      QFile::encodeName(FileListBox1->Selected_item()).toStdString();
  if (region_selected.empty()) {
    if (arguments_.size() < 2) {
      Set_status("select region");
      return false;
    }
    request.region_file = QFile::encodeName(arguments_[1]).toStdString();
    Beep(1000, 500);
  }
  StopButton->show();
  if (!region_selected.empty()) request.region_file = region_selected;
  if (!demand_selected.empty()) request.demand_file = demand_selected;
  return true;
}

// The entry of a run: the run works on the worker thread from here on.
void TForm1::Start_run() {
  calcprob->hide();
  RunRequest request;
  if (!Choose_input_files(request)) return;
  request.probability_maps_only = probability_maps_only_;
  request.unattended = Unattended();
  request.large = LargeBox->isChecked();
  request.output_folder = output_.For_the_request();
  request.seed = seed_;
  request.solver = FastSolverBox->isChecked() ? Solver::fast : Solver::classic;
  Set_year_bar(0);
  Enable_run_requests(false);
  worker_->Start(request);
}

// A run that ends the program ends it here.
void TForm1::Run_ended(const RunResult& result) {
  Enable_run_requests(true);
  if (result.ends_program) {
    if (Unattended()) End_process(result.status);
    Ready_for_next_run();
  }
  if (!Unattended()) Results->Run_ended();
}

void TForm1::Enable_run_requests(bool enabled) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{RunButton, calcprob, checkbutton, LargeBox, FastSolverBox})
    control->setEnabled(enabled);
  for (QAction* action : {OpenFolder1, OutputFolder1}) action->setEnabled(enabled);
  StudyFolderOutput1->setEnabled(enabled && !output_.Is_the_study_folder());
}

// After a run that failed or was stopped in the window: the run's buttons
// as after a completed run, so that the next run can start at once.
void TForm1::Ready_for_next_run() {
  probability_maps_only_ = false;
  calcprob->show();
  LogButton->setVisible(QFile::exists(output_.File("log.fil")));
  StopButton->hide();
  maxdevlabel->hide();
}

// Checks the inputs for the files selected in the lists (reading only);
// nothing to check until both are selected, nor during a run.
void TForm1::checkbuttonClick() {
  const QString demand = FileListBox2->Selected_item();
  const QString region = FileListBox1->Selected_item();
  if (demand.isEmpty() || region.isEmpty()) {
    Show_plain_message(this, QMessageBox::Information, "Check inputs",
                       "Select a region file and a demand scenario to check.");
    return;
  }
  bbar->Set_simple_text("Checking the inputs...");
  const QString text = Input_check_text(demand, region, LargeBox->isChecked());
  bbar->Set_simple_text(text.section('\n', 0, 0));
  Show_plain_message(this, QMessageBox::Information, "Check inputs", text);
}

void TForm1::CheckBox1Click() {
  const bool checked = CheckBox1->isChecked();
  influencebutton->setVisible(checked);
  alloc2button->setVisible(checked);
}

// ---- The parameter file editor --------------------------------------------

// A failed open leaves the editor shown with its earlier text and the name of
// the file it came from, so that "Save" never writes one file's text under
// another file's name.
void TForm1::Open_parameter_file(const char* name) {
  if (!Edits_may_go()) return;
  RichEdit1->show();
  RichEdit1->Load_from_file(name);
  edit_file_name_ = name;
  SaveButton->show();
  CancelButton->show();
  Show_form_view();
}

// The editor takes the form's text as one edit, which undo takes back.
void TForm1::Show_form_edit(const QString& text) {
  QTextCursor cursor(RichEdit1->document());
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
}

void TForm1::Show_form_view() {
  const bool main_parameters = RichEdit1->isVisible() && edit_file_name_ == "main.1";
  MainForm->setVisible(main_parameters);
  if (main_parameters) MainForm->Show_text(RichEdit1->toPlainText());
}

void TForm1::Button2Click() { Open_parameter_file("main.1"); }
void TForm1::Button3Click() { Open_parameter_file("alloc1.reg"); }
void TForm1::Button5Click() { Open_parameter_file("allow.txt"); }
void TForm1::influencebuttonClick() { Open_parameter_file("neighmat.txt"); }
void TForm1::alloc2buttonClick() { Open_parameter_file("alloc2.reg"); }

void TForm1::Button4Click() {
  if (!Edits_may_go()) return;
  RichEdit1->show();
  RichEdit1->Load_from_file(output_.File("log.fil"));
  edit_file_name_ = QFile::encodeName(output_.File("log.fil")).toStdString();
  CancelButton->show();
  Show_form_view();
}

// "Save" in the question does what the button does.
bool TForm1::Edits_may_go() {
  if (!RichEdit1->Has_unsaved_edits() || edit_file_name_.empty() || Unattended()) return true;
  switch (Ask_about_unsaved_edits(this, QFile::decodeName(edit_file_name_.c_str()))) {
    case Unsaved_edits_answer::save:
      SaveButtonClick();
      return true;
    case Unsaved_edits_answer::discard:
      RichEdit1->Drop_edits();
      return true;
    case Unsaved_edits_answer::cancel:
      break;
  }
  return false;
}

void TForm1::SaveButtonClick() {
  RichEdit1->hide();
  RichEdit1->Save_to_file(QFile::decodeName(edit_file_name_.c_str()));
  SaveButton->hide();
  CancelButton->hide();
  bbar->Set_simple_text(" ");
  LogButton->hide();
  Show_form_view();
}

// "Cancel" closes the editor without saving: its edits are given up.
void TForm1::CancelButtonClick() {
  RichEdit1->Drop_edits();
  RichEdit1->hide();
  CancelButton->hide();
  SaveButton->hide();
  Show_form_view();
}

// ---- The study area folder ------------------------------------------------

bool TForm1::Open_folder(const QString& directory) {
  if (Run_under_way()) {
    bbar->Set_simple_text("A run is under way: stop it before opening another folder");
    return false;
  }
  if (!Edits_may_go()) return false;
  if (!QDir::setCurrent(directory)) {
    bbar->Set_simple_text("Cannot open the folder " + directory);
    return false;
  }
  // The editor's file is the last folder's: "Save" must not write it here.
  CancelButtonClick();
  FileListBox1->Refill();
  FileListBox2->Refill();
  Reset_run_state();
  // A new study area's runs write into it until another folder is chosen.
  Set_output_folder({});
  bbar->Set_simple_text("Study area: " + QDir::toNativeSeparators(QDir::currentPath()));
  return true;
}

// The run state starts afresh, as for another study area: the results shown
// are the chosen folder's, and the study area's files stay chosen.
void TForm1::Set_output_folder(const QString& folder) {
  output_.Choose(folder);
  OutputLabel->setText(output_.Description());
  OutputLabel->setVisible(!output_.Is_the_study_folder());
  StudyFolderOutput1->setEnabled(!output_.Is_the_study_folder());
  LogButton->hide();
  Set_year_bar(0);
  Iterbar->setValue(0);
  Iterbar->Set_sel_end(0);
  Results->Show_run(".", output_.Folder());
}

void TForm1::OutputFolder1Click() {
  const QString folder = QFileDialog::getExistingDirectory(this, "Output folder", output_.Path());
  if (!folder.isEmpty()) Set_output_folder(folder);
}

// A folder's run state starts afresh: nothing of the last folder's run
// shows, and its only demand and region files are chosen.
void TForm1::Reset_run_state() {
  probability_maps_only_ = false;
  calcprob->show();
  LogButton->hide();
  maxdevlabel->hide();
  Set_year_bar(0);
  Iterbar->setValue(0);
  Iterbar->Set_sel_end(0);
  for (FileListBox* list : {FileListBox1, FileListBox2}) {
    list->clearSelection();
    list->setCurrentItem(nullptr);
  }
  Select_only_files();
}

// A list that holds one file offers it chosen. Not in an unattended run,
// whose files come from its command line.
void TForm1::Select_only_files() {
  if (Unattended()) return;
  for (FileListBox* list : {FileListBox1, FileListBox2})
    if (list->count() == 1 && list->Selected_item().isEmpty()) list->setCurrentRow(0);
}

void TForm1::showEvent(QShowEvent* event) {
  if (!shown_before_) Select_only_files();
  shown_before_ = true;
  QMainWindow::showEvent(event);
}

void TForm1::OpenFolder1Click() {
  const QString directory =
      QFileDialog::getExistingDirectory(this, "Open study area folder", QDir::currentPath());
  if (!directory.isEmpty()) Open_folder(directory);
}

void TForm1::OpenEnsemble1Click() {
  const QString directory =
      QFileDialog::getExistingDirectory(this, "Open ensemble folder", QDir::currentPath());
  if (!directory.isEmpty()) Open_ensemble(directory);
}

bool TForm1::Open_ensemble(const QString& directory) {
  if (!Results->Show_ensemble(directory, QFileInfo::exists("main.1") ? QDir::currentPath() : "")) {
    bbar->Set_simple_text(QDir::toNativeSeparators(directory) +
                          " holds no manifest.json: it is no ensemble folder");
    return false;
  }
  bbar->Set_simple_text("Ensemble: " + QDir::toNativeSeparators(QDir(directory).absolutePath()));
  return true;
}

// ---- Help menu ------------------------------------------------------------

void TForm1::Help2Click() {
  Set_help_file("tervanohelp.hlp");
  Show_help_contents(this);
}

void TForm1::About1Click() { AboutBox->exec(); }

// ---- The run's events ----------------------------------------------------

// The run's entry is done once its log is open.
void TForm1::Log_opened() {
  Set_status("Loading...");
  Progress_shown();
}

void TForm1::Run_started(const RunStart& start) {
  first_year_ = start.first_year;
  TimeLeft->Run_started();
  if (live_view_) Results->Run_started(start);
}

void TForm1::Year_started(const YearStart& year) {
  TimeLeft->Year_started(year);
  if (live_view_) Results->Year_started(first_year_ + year.year);
  Set_status("Loading...");
  Progress_shown();
}

void TForm1::Iterations_started(const IterationStart& start) {
  Iterbar->Set_sel_end(100);
  Iterbar->setValue(start.tolerance_bar);
}

void TForm1::Pass_done(const PassReport& pass) { Passes_done({&pass, 1}); }

void TForm1::Passes_done(std::span<const PassReport> passes) {
  if (live_view_)
    for (const PassReport& pass : passes)
      Results->Pass_done(pass.pass, pass.largest_deviation, pass.average_deviation);
  Show_pass(passes.back());
}

void TForm1::Show_pass(const PassReport& pass) {
  maxdevlabel->setVisible(pass.only_largest_deviation_missed);
  Iterbar->Set_sel_end(pass.iteration_bar);
  Set_status(std::to_string(pass.pass));
  TimeLeft->Pass_done(pass);
  Progress_shown();
}

void TForm1::Year_solved(const YearReport& year) {
  Set_year_bar(year.year_percent);
  TimeLeft->Year_solved(year);
  if (!live_view_) return;
  std::vector<int> types;
  std::vector<double> allocated, demand;
  for (const TypeArea& area : year.areas) {
    types.push_back(area.type);
    allocated.push_back(area.allocated);
    demand.push_back(area.demand);
  }
  Results->Year_solved(first_year_ + year.year, types, allocated, demand);
}

void TForm1::Maps_written(const MapsReport& maps) {
  bbar->End_step();
  if (live_view_) Results->Maps_written(maps.files);
}

void TForm1::Year_ended(int) {
  TimeLeft->Year_ended();
  Beep(1000, 250);
}

// A warning about an input becomes the status text. A progress line of the
// model (" loading", "  ...writing files") shows in the status bar while its
// step lasts, over the status text, which stays the run's own.
void TForm1::Model_message(const ModelMessage& message) {
  if (message.kind == MessageKind::warning) {
    Set_status("Warning: " + message.text);
    return;
  }
  bbar->Show_step(QString::fromStdString(message.text).trimmed());
}

void TForm1::Run_finished(const RunEnd& end) {
  TimeLeft->Run_ended();
  // The influence-maps-only run ends the program without a word.
  if (end.completion == Completion::influence_maps) return;
  probability_maps_only_ = false;
  calcprob->show();
  LogButton->show();
  StopButton->hide();
  maxdevlabel->hide();
  Beep(500, 200);
  if (!Unattended())
    finishbox->exec();
  else
    Terminate();
}

void TForm1::Run_failed(const RunFailure& failure) {
  TimeLeft->Run_ended();
  if (failure.failure == Failure::no_log) {
    // Nothing is written and no dialog is shown: the console says it and
    // waits for a key.
    std::fputs("cannot open log.fil\n", stderr);
    if (isatty(STDIN_FILENO)) std::getchar();
    return;
  }
  if (failure.failure == Failure::no_solution) Set_status("simulation not finished");
  QString reason = QString::fromLocal8Bit(failure.reason.c_str());
  if (!Unattended() && !LargeBox->isChecked() && Needs_large_capacities())
    reason += "\nTick \"Large study area\" to run it with the capacities of large study areas.";
  Show_error(reason, false);
}

// A stop asked for in the window says so; an unattended run's dialog stays
// the error dialog that its program has always shown.
void TForm1::Run_stopped(const RunStop& stop) {
  TimeLeft->Run_ended();
  Set_status("simulation not finished");
  Show_error(QString::fromLocal8Bit(stop.reason.c_str()), !Unattended());
}

void TForm1::Show_error(const QString& reason, bool stopped) {
  errorbox->Set_stopped(stopped);
  errorbox->Set_reason(reason);
  errorbox->exec();
}

// ---- What the window shows of a run -----------------------------------------

void TForm1::Set_status(const std::string& text) {
  bbar->Set_simple_text(QString::fromStdString(text));
}

void TForm1::Set_year_bar(int position) { YearBar->setValue(std::clamp(position, 0, 100)); }

void TForm1::Beep(int frequency, int duration) { Beep_tone(frequency, duration); }

void TForm1::Terminate() {
  // The event loop ends once the running handler has returned.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---- The run's events: the live results ------------------------------------

void TForm1::End_process(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace tervano
