// The results of the run directory in the main window: the map view, the
// charts, the validation figures and the comparison of two maps, as tabs; shown from the files of a
// finished run and followed live during a run.
#pragma once

#include <QElapsedTimer>
#include <QTabWidget>
#include <string>
#include <vector>

#include "charts_view.h"
#include "ensemble_view.h"
#include "map_comparison.h"
#include "map_view.h"
#include "validation_view.h"

namespace tervano {

class Results_view : public QTabWidget {
  Q_OBJECT
 public:
  // `empty_state` is the map view's picture while there is no map.
  explicit Results_view(QLabel* empty_state, QWidget* parent = nullptr);

  // Shows the run directory's files afresh; the run's outputs are in
  // `outputs` when it names a folder of their own.
  void Show_run(const QString& directory, const QString& outputs = {});

  // Shows an ensemble folder in a tab of its own (made on the first);
  // false when the folder holds no manifest.json.
  bool Show_ensemble(const QString& path, const QString& study);
  // The tab of ensemble folders; nullptr before the first is shown.
  Ensemble_view* Ensemble() const { return ensemble_; }

  // A run under way, as its events tell it. The years are calendar years.
  void Run_started(const RunStart& start);
  void Year_started(int year);
  void Pass_done(int pass, double largest, double average);
  // Allocated area and demand per type number, summed over the regions.
  void Year_solved(int year, const std::vector<int>& types, const std::vector<double>& allocated,
                   const std::vector<double>& demand);
  // The maps a run has written (their file names): the map follows them.
  void Maps_written(const std::vector<std::string>& files);
  void Run_ended();

  // The live view redraws at most this often, so that following a run
  // costs it next to nothing however fast its years go (0: at every event).
  void Set_follow_interval(int milliseconds);

  Map_view* Maps() const { return maps_; }
  Charts_view* Charts() const { return charts_; }
  Validation_view* Validation() const { return validation_; }
  Map_comparison* Comparison() const { return comparison_; }

 private:
  Map_view* maps_;
  Charts_view* charts_;
  Validation_view* validation_;
  Map_comparison* comparison_;
  Ensemble_view* ensemble_ = nullptr;
  int validation_tab_ = -1;
  int follow_interval_ms_ = 1000;
  QElapsedTimer since_follow_;
  bool maps_pending_ = false;
  int first_year_ = 0;
  QString directory_ = ".";  // the study area folder shown
  QString outputs_;          // and its run's own output folder, if any
  std::vector<Cover_class> run_classes_;
};

}  // namespace tervano
