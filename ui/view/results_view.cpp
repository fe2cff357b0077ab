/*
 * Passes a run's files and live events on to the tabs that picture them. Show_run reads the folder
 * through the map view first, because the charts and the validation tab take their input from that
 * view's Run_results. During a run, Run_started has to come before the year and map events, as it
 * sets the classes and the clock they use; Run_ended then replaces the live picture with what is
 * on disk.
 */
#include "results_view.h"

#include <QDir>
#include <QFile>

namespace tervano {

Results_view::Results_view(QLabel* empty_state, QWidget* parent) : QTabWidget(parent) {
  setObjectName("results");
  maps_ = new Map_view(empty_state, this);
  maps_->setObjectName("mapView");
  charts_ = new Charts_view(this);
  charts_->setObjectName("chartsView");
  validation_ = new Validation_view(this);
  validation_->setObjectName("validationView");
  addTab(maps_, "Map");
  addTab(charts_, "Charts");
  validation_tab_ = addTab(validation_, "Validation");
  comparison_ = new Map_comparison(this);
  comparison_->setObjectName("comparisonView");
  addTab(comparison_, "Compare");
  // Comes last because Show_run uses all four views and the index of the validation tab.
  Show_run(".");
}

bool Results_view::Show_ensemble(const QString& path, const QString& study) {
  // Any other folder is turned away before the tab is made or selected, so the tabs stay as they
  // were.
  if (!Is_ensemble_folder(path)) return false;
  if (ensemble_ == nullptr) {
    ensemble_ = new Ensemble_view(this);
    ensemble_->setObjectName("ensembleView");
    addTab(ensemble_, "Ensemble");
  }
  setCurrentWidget(ensemble_);
  return ensemble_->Show_ensemble(path, study);
}

void Results_view::Set_follow_interval(int milliseconds) {
  follow_interval_ms_ = milliseconds;
  charts_->Set_flush_interval(milliseconds);
}

void Results_view::Show_run(const QString& directory, const QString& outputs) {
  directory_ = directory;
  outputs_ = outputs;
  maps_pending_ = false;
  maps_->Show_run(directory, outputs);
  charts_->Show_run(maps_->Run());
  setTabEnabled(validation_tab_, validation_->Show_run(maps_->Run().Outputs()));
  comparison_->Show_run(directory, outputs);
}

void Results_view::Run_started(const RunStart& start) {
  first_year_ = start.first_year;
  // The units, the types and the tolerances come with the event: the
  // directory as last shown takes the run's parameters (rereading it, and
  // its old log, now would cost the run).
  maps_->Start_run(start);
  const Run_results& run = maps_->Run();
  run_classes_ = run.Classes();
  const QString unit = run.Area_unit();
  charts_->Start_run(run_classes_, unit, run.Deviation_unit(), Decimal_of(start.main.max_ind_diff),
                     Decimal_of(start.main.max_avg_diff), start.first_year,
                     run.Initial_areas(run_classes_, run.Cell_area()));
  maps_->Begin_run(start.first_year);
  since_follow_.start();
  maps_pending_ = false;
}

void Results_view::Year_started(int year) { charts_->Start_year(year); }

void Results_view::Pass_done(int pass, double largest, double average) {
  charts_->Add_pass(pass, largest, average);
}

// Rearranges figures by type number into figures by class position. With classes of types 0, 1 and
// 2, types {2, 0} and allocated {5, 7} give {7, 0, 5}; a type given twice is summed, and one that
// no class has is left out.
void Results_view::Year_solved(int year, const std::vector<int>& types,
                               const std::vector<double>& allocated,
                               const std::vector<double>& demand) {
  std::vector<double> by_class_allocated(run_classes_.size(), 0.0);
  std::vector<double> by_class_demand(run_classes_.size(), 0.0);
  for (size_t i = 0; i < types.size(); ++i)
    for (size_t k = 0; k < run_classes_.size(); ++k)
      if (run_classes_[k].type == types[i]) {
        by_class_allocated[k] += allocated[i];
        by_class_demand[k] += demand[i];
      }
  charts_->Add_year(year, by_class_allocated, by_class_demand);
}

void Results_view::Maps_written(const std::vector<std::string>& files) {
  maps_->Add_run_maps(files);
  maps_pending_ = true;
  // The files are listed by now, so a skipped redraw loses no map: at 1000 ms, one written after
  // 400 ms waits for a later event or for Run_ended. An interval of 0 never returns here.
  if (since_follow_.isValid() && since_follow_.elapsed() < follow_interval_ms_) return;
  maps_->Follow_new_maps();
  maps_pending_ = false;
  since_follow_.start();
}

void Results_view::Run_ended() {
  charts_->Flush();
  // The log is complete now: the charts take its figures.
  Show_run(directory_, outputs_);
}

}  // namespace tervano
