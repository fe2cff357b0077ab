// The kinds of control the main window needs beyond Qt's own: a file list
// with a name mask, a track bar that shows a selection range, a status bar
// with one text, and a plain-text editor that loads and saves whole files.
#pragma once

#include <QFileSystemWatcher>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStatusBar>
#include <QString>
#include <QTextDocument>

namespace tervano {

// A label named for its form, at a place within its parent, sized to its text.
QLabel* Make_label(const char* name, const QString& text, QWidget* parent, int left, int top);

// The ordinary files of the current directory whose names match a mask
// ("*" any run of characters, "?" one character), sorted by name, one
// selectable at a time, without the sidecar files of GDAL and GIS programs
// (*.aux.xml, *.prj, *.ovr, *.qml). Filled when created and again whenever
// a file of the directory appears or vanishes, or the current directory
// changes (Refill); the selection stays on its name while that is listed.
class FileListBox : public QListWidget {
  Q_OBJECT
 public:
  FileListBox(const QString& mask, QWidget* parent);
  QString Mask() const { return mask_; }
  // The text of the selected item, "" when none is selected.
  QString Selected_item() const;
  // Lists the current directory afresh and watches it.
  void Refill();

  // True for the names of sidecar files, which are never listed.
  static bool Is_sidecar(const QString& name);

 private:
  QString mask_;
  QFileSystemWatcher watcher_;
};

// A horizontal track bar whose range from the selection start (always 0) to
// the selection end is highlighted on the track. Positions are clamped to
// the range; a selection end beyond the range is drawn at its edge.
class TrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TrackBar(QWidget* parent);
  int Sel_start() const { return 0; }
  int Sel_end() const { return sel_end_; }
  void Set_sel_end(int sel_end);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int sel_end_ = 0;
};

// A status bar that shows one text across its width, up to its fields
// (widgets added to it, such as the time left). Setting the text
// only schedules a repaint, so it stays cheap when done after every pass.
// A step of the run that lets no message through while it lasts (reading the
// location factors, writing the maps) shows its own line in place of the
// text until the step ends or the text is set; the text stays as it was.
class SimpleStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit SimpleStatusBar(QWidget* parent);
  QString Simple_text() const { return text_; }
  void Set_simple_text(const QString& text);
  // A line of the run's step under way, shown over the text until it ends.
  void Show_step(const QString& line);
  void End_step();
  // What the bar shows: the step's line or the text.
  QString Shown_text() const { return step_.isEmpty() ? text_ : step_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QString step_;
};

// A plain-text editor: one fixed-width font, no wrapping, both scroll bars.
// It knows whether its text holds edits that no file has: a load or a save
// leaves none, and undoing every edit since leaves none either.
class PlainTextEditor : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit PlainTextEditor(QWidget* parent);
  // Replaces the text by the file's, with nothing to undo; throws File_error
  // when it cannot be read.
  void Load_from_file(const QString& name);
  // Writes the whole text to the file, replacing it; throws File_error.
  void Save_to_file(const QString& name);
  bool Has_unsaved_edits() const { return document()->isModified(); }
  // The edits are given up: the text stays, but nothing asks to save it.
  void Drop_edits() { document()->setModified(false); }

 signals:
  // The editor was shown or hidden (undo and redo apply only to a shown one).
  void Shown_or_hidden();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

}  // namespace tervano
