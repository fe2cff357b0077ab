// The window's view of an ensemble folder: a summary map (the frequency of
// a type, the change frequency or the entropy) of a year on its colour
// ramp, and the area envelope of a type against its demand, with the
// members and their agreement in a line above.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QWidget>
#include <optional>

#include "ensemble_folder.h"
#include "envelope_chart.h"

namespace tervano {

class Ensemble_view : public QWidget {
  Q_OBJECT
 public:
  explicit Ensemble_view(QWidget* parent = nullptr);

  // Shows the ensemble folder at `path`; `study` is the study folder it ran
  // on ("" when unknown). False, with nothing shown, when the folder holds
  // no manifest.json.
  bool Show_ensemble(const QString& path, const QString& study = {});

  const Ensemble_folder* Ensemble() const { return ensemble_ ? &*ensemble_ : nullptr; }
  QComboBox* Map_choice() const { return map_choice_; }
  QComboBox* Year_choice() const { return year_choice_; }
  QComboBox* Type_choice() const { return type_choice_; }
  QCheckBox* Minus_demand() const { return minus_demand_; }
  QLabel* Picture() const { return picture_; }
  QLabel* Summary() const { return summary_; }
  Envelope_chart* Chart() const { return chart_; }

 private:
  void Fill_map_choice();
  void Fill_years();
  void Show_map();
  void Compose_picture();
  void Show_envelope();
  void resizeEvent(QResizeEvent* event) override;

  std::optional<Ensemble_folder> ensemble_;
  QLabel* summary_;
  QComboBox* map_choice_;
  QComboBox* year_choice_;
  QComboBox* type_choice_;
  QCheckBox* minus_demand_;
  QLabel* picture_;
  Rendered_map shown_;  // the map on show, composed anew at each size
  Envelope_chart* chart_;
};

}  // namespace tervano
