// One side of a map comparison: a year of a run folder's land-cover maps,
// or a map file (an observed map, any format GDAL reads), with the buttons
// that choose another folder or file.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "comparison_maps.h"
#include "run_results.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tervano {

class Elided_label;

class Comparison_side : public QWidget {
  Q_OBJECT
 public:
  Comparison_side(const QString& caption, QWidget* parent = nullptr);

  // A year of a run of a study area folder, whose outputs are in `outputs`
  // ("": in the study area's folder). Where the run has no map of that year:
  // its first year for a year before it, else its last.
  void Show_run(const QString& folder, int year, const QString& outputs = {});
  void Show_file(const QString& file);

  // Neither a folder nor a file chosen yet.
  bool Is_unset() const { return !run_ && file_.isEmpty(); }
  // The run folder shown, nullptr for a map file.
  const Run_results* Run() const { return run_.get(); }
  // The year index chosen, -1 for a map file.
  int Year() const;
  // Reads the chosen map; nothing, and why in `error`, when it cannot.
  std::optional<Compared_map> Read(QString& error) const;

  QComboBox* Year_box() const { return year_box_; }

 signals:
  void Changed();

 private:
  void Choose_folder();
  void Choose_file();

  std::unique_ptr<Run_results> run_;
  QString file_;
  Elided_label* source_;
  QPushButton* folder_button_;
  QPushButton* file_button_;
  QLabel* year_label_;
  QComboBox* year_box_;
  bool filling_ = false;
};

}  // namespace tervano
