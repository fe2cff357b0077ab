/*
 * Lets the user choose one map, from a run folder by year or as a single file, and reads it on
 * request. Either run_ is set and file_ empty, or the reverse; before the first choice both are
 * empty. Show_run and Show_file switch between these states and then emit Changed, after which
 * Read loads the map chosen.
 */
#include "comparison_side.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace tervano {

// A label that shortens its text in the middle to the width it is given;
// the whole text is its tool tip.
class Elided_label : public QLabel {
 public:
  explicit Elided_label(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // With the width ignored, a long path cannot widen the window, and shortening the text does
    // not alter the layout in turn.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  void Set_whole_text(const QString& text) {
    whole_ = text;
    setToolTip(text);
    Elide();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Elide();
  }

 private:
  void Elide() {
    // Shortens whole_ rather than the text shown, so that the lost characters return when the
    // label widens.
    setText(fontMetrics().elidedText(whole_, Qt::ElideMiddle, contentsRect().width()));
  }
  QString whole_;
};

Comparison_side::Comparison_side(const QString& caption, QWidget* parent) : QWidget(parent) {
  auto* caption_label = new QLabel(caption, this);
  // At least this width for any caption, so that the rows of two sides line up.
  caption_label->setMinimumWidth(fontMetrics().horizontalAdvance("Right  "));
  // Folder and file names are the user's text, never markup.
  source_ = new Elided_label(this);
  source_->setObjectName("comparisonSource");
  folder_button_ = new QPushButton("Run folder...", this);
  file_button_ = new QPushButton("Map file...", this);
  year_label_ = new QLabel("Year", this);
  year_box_ = new QComboBox(this);
  year_box_->setObjectName("comparisonYear");
  // The box follows its items, which change with every folder.
  year_box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(caption_label);
  row->addWidget(source_, 1);
  row->addWidget(year_label_);
  row->addWidget(year_box_);
  row->addWidget(folder_button_);
  row->addWidget(file_button_);

  connect(folder_button_, &QPushButton::clicked, this, &Comparison_side::Choose_folder);
  connect(file_button_, &QPushButton::clicked, this, &Comparison_side::Choose_file);
  connect(year_box_, &QComboBox::currentIndexChanged, this, [this] {
    // Refilling the box changes its index several times; Show_run emits Changed itself, once, at
    // the end.
    if (!filling_) emit Changed();
  });
}

void Comparison_side::Show_run(const QString& folder, int year, const QString& outputs) {
  // Whole paths: the window may change its current folder later.
  const QString study = QDir(folder).absolutePath();
  // A relative `outputs` is taken from the study folder: "run2" in /data/area gives
  // /data/area/run2. An absolute one stays as it is.
  run_ = std::make_unique<Run_results>(
      study, outputs.isEmpty() ? QString() : QDir(study).absoluteFilePath(outputs));
  file_.clear();
  source_->Set_whole_text(QDir::toNativeSeparators(run_->Outputs()));
  filling_ = true;
  year_box_->clear();
  const std::vector<int> years = run_->Years(Map_kind::land_cover);
  for (const int y : years) year_box_->addItem(run_->Year_label(y), y);
  int at = year_box_->findData(year);
  // With years 0, 5 and 10, year 5 is found at position 1, 7 falls to the last and -1 to the
  // first. Without any maps the position is -1, and so is Year().
  if (at < 0) at = !years.empty() && year < years.front() ? 0 : year_box_->count() - 1;
  year_box_->setCurrentIndex(at);
  filling_ = false;
  year_label_->show();
  year_box_->show();
  emit Changed();
}

void Comparison_side::Show_file(const QString& file) {
  run_.reset();
  file_ = file;
  source_->Set_whole_text(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
  // The years of an earlier folder stay in the hidden box; Year() tests run_ first and so ignores
  // them.
  year_label_->hide();
  year_box_->hide();
  emit Changed();
}

int Comparison_side::Year() const {
  return run_ && year_box_->currentIndex() >= 0 ? year_box_->currentData().toInt() : -1;
}

std::optional<Compared_map> Comparison_side::Read(QString& error) const {
  if (!run_) return Read_map_file(file_, error);
  // The folder holds no land-cover map, so there is no year to read.
  if (Year() < 0) {
    error = "No land-cover map in " + QDir::toNativeSeparators(run_->Outputs());
    return std::nullopt;
  }
  return Read_run_map(*run_, Year(), error);
}

void Comparison_side::Choose_folder() {
  const QString folder = QFileDialog::getExistingDirectory(
      this, "Run folder to compare", run_ ? run_->Outputs() : QFileInfo(file_).path());
  // Keeps the year chosen so far where the new folder has it; after a map file Year() is -1, which
  // leads to the first year. A cancelled dialog changes nothing.
  if (!folder.isEmpty()) Show_run(folder, Year());
}

void Comparison_side::Choose_file() {
  const QString file = QFileDialog::getOpenFileName(
      this, "Map to compare", run_ ? run_->Outputs() : QFileInfo(file_).path(),
      "Maps (*.tif *.tiff *.asc *.img *.vrt *.nc *.gpkg cov_all.*);;All files (*)");
  if (!file.isEmpty()) Show_file(file);
}

}  // namespace tervano
