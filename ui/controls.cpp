/*
 * Implements the main window's own widgets on top of Qt's. The file list reads the current
 * directory and is called again by its watcher whenever that directory changes. The track bar and
 * the status bar only store values and schedule a repaint; their paint handlers work out what to
 * draw from the stored state. The editor moves whole files in and out, reports each failure as a
 * File_error, and clears its mark of unsaved edits only once a save has succeeded.
 */
#include "controls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "application.h"
#include "output/file_replacement.h"

namespace tervano {

QLabel* Make_label(const char* name, const QString& text, QWidget* parent, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// ---- FileListBox ----------------------------------------------------------

FileListBox::FileListBox(const QString& mask, QWidget* parent) : QListWidget(parent), mask_(mask) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The watcher has no directory yet; the first Refill gives it one.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileListBox::Refill);
  Refill();
}

bool FileListBox::Is_sidecar(const QString& name) {
  for (const char* suffix : {".aux.xml", ".prj", ".ovr", ".qml"})
    if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
  return false;
}

void FileListBox::Refill() {
  // Taken before the list is cleared, since clearing loses the selection.
  const QString selected = Selected_item();
  // Ordinary files only: no directories, no hidden files; masks match
  // without regard to case, as the names are sorted.
  QStringList names =
      QDir::current().entryList(QStringList{mask_}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  names.removeIf(Is_sidecar);
  const QStringList listed = [this] {
    QStringList texts;
    for (int i = 0; i < count(); ++i) texts << item(i)->text();
    return texts;
  }();
  // The items are rebuilt only when the names differ. A change that touches no listed name, such
  // as a new .prj file, leaves the selection and the scroll position alone.
  if (names != listed) {
    clear();
    addItems(names);
    setCurrentRow(-1);
    clearSelection();
    // The selection returns by name, not by row, because files added or removed before it shift
    // the rows. If its file is gone, nothing is selected.
    const QList<QListWidgetItem*> again = findItems(selected, Qt::MatchExactly);
    if (!selected.isEmpty() && again.size() == 1) setCurrentItem(again.first());
  }
  const QString directory = QDir::currentPath();
  // After a change of the current directory the old one must be dropped, or its changes would go
  // on triggering refills. When the directory is the same, the watch stays as it is.
  if (watcher_.directories() != QStringList{directory}) {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    watcher_.addPath(directory);
  }
}

QString FileListBox::Selected_item() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text();
}

// ---- TrackBar -------------------------------------------------------------

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void TrackBar::Set_sel_end(int sel_end) {
  if (sel_end == sel_end_) return;
  sel_end_ = sel_end;
  update();
}

// Paints in three layers, the groove with its tick marks, then the selection band, then the
// handle, so that the band covers the track but never the handle.
void TrackBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionSlider option;
  initStyleOption(&option);

  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
  style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

  // Both ends are clamped for drawing only; the stored end keeps its value. In a range of 0 to 100
  // an end of 150 is drawn at 100, and an end of 0 draws no band.
  const int start = std::clamp(Sel_start(), minimum(), maximum());
  const int end = std::clamp(sel_end_, minimum(), maximum());
  if (end > start) {
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int handle = style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
    // The handle's centre travels the groove's width less one handle length. With a groove 210
    // wide and a handle of 10, the span is 200, and value 50 of 0 to 100 lies 5 + 100 = 105 pixels
    // from the groove's left edge.
    const int span = groove.width() - handle;
    auto centre_of = [&](int value) {
      return groove.x() + handle / 2 +
             QStyle::sliderPositionFromValue(minimum(), maximum(), value, span);
    };
    const int x0 = centre_of(start), x1 = centre_of(end);
    const QRect band(x0, groove.center().y() - 2, x1 - x0 + 1, 5);
    painter.fillRect(band, palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::Dark));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, so it is shrunk to stay within the band.
    painter.drawRect(band.adjusted(0, 0, -1, -1));
  }

  option.subControls = QStyle::SC_SliderHandle;
  style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

// ---- SimpleStatusBar ------------------------------------------------------

SimpleStatusBar::SimpleStatusBar(QWidget* parent) : QStatusBar(parent) {}

void SimpleStatusBar::Set_simple_text(const QString& text) {
  // An unchanged text may be skipped only when no step's line covers it; otherwise the call must
  // still clear that line and repaint.
  if (text == text_ && step_.isEmpty()) return;
  text_ = text;
  step_.clear();
  update();
}

void SimpleStatusBar::Show_step(const QString& line) {
  step_ = line;
  update();
}

void SimpleStatusBar::End_step() {
  if (step_.isEmpty()) return;
  step_.clear();
  update();
}

void SimpleStatusBar::paintEvent(QPaintEvent* event) {
  QStatusBar::paintEvent(event);
  QPainter painter(this);
  // The text ends where the bar's fields begin.
  int right = width();
  // The leftmost visible child sets the limit. In a bar 600 wide with a field at 450, the text
  // gets 442 pixels, starting at 4, and is cut with an ellipsis if longer.
  for (const QWidget* field : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (field->isVisible()) right = std::min(right, field->x());
  const QRect area = QRect(0, 0, right, height()).adjusted(4, 0, -4, 0);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(Shown_text(), Qt::ElideRight, area.width()));
}

// ---- PlainTextEditor ------------------------------------------------------

PlainTextEditor::PlainTextEditor(QWidget* parent) : QPlainTextEdit(parent) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  setFont(font);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

namespace {

[[noreturn]] void Throw_file_error(const QString& what, const QString& name,
                                   const QString& reason) {
  // The three values go in with a single arg call, so a file name that itself contains "%3" is not
  // taken for a placeholder.
  throw File_error(
      QStringLiteral("Cannot %1 file \"%2\". %3").arg(what, name, reason).toStdString());
}

}  // namespace

// Files are read and written byte for byte as Latin-1, so that any byte of a
// parameter file comes back unchanged when it is saved.
void PlainTextEditor::Load_from_file(const QString& name) {
  if (QFileInfo(name).isDir()) Throw_file_error("open", name, "It is a directory.");
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) Throw_file_error("open", name, file.errorString());
  const QByteArray bytes = file.readAll();
  // readAll returns whatever it got, and only error() tells a failed read from a short file. The
  // check precedes setPlainText, so a failed load leaves the editor's text as it was.
  if (file.error() != QFileDevice::NoError) Throw_file_error("read", name, file.errorString());
  setPlainText(QString::fromLatin1(bytes));
}

void PlainTextEditor::Save_to_file(const QString& name) {
  if (QFileInfo(name).isDir()) Throw_file_error("create", name, "It is a directory.");
  // The project's one way to write a file: a new file beside it, synced and
  // renamed over the name, so that a failed write never leaves a truncated
  // parameter file behind.
  FileReplacement file(QFile::encodeName(name).toStdString());
  const QByteArray bytes = toPlainText().toLatin1();
  if (!file.Begin())
    Throw_file_error("create", name, QString::fromLocal8Bit(std::strerror(file.Error())));
  file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!file.Commit())
    Throw_file_error("write", name, QString::fromLocal8Bit(std::strerror(file.Error())));
  // Reached only after a successful commit: when a step above throws, the text still counts as
  // unsaved and the user can try again.
  document()->setModified(false);
}

// Show events also arrive when a parent is shown, not just when the editor itself is switched on,
// so whatever listens to the signal must bear repeated calls.
void PlainTextEditor::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  emit Shown_or_hidden();
}

void PlainTextEditor::hideEvent(QHideEvent* event) {
  QPlainTextEdit::hideEvent(event);
  emit Shown_or_hidden();
}

}  // namespace tervano
