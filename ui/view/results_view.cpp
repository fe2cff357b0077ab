#include "results_view.h"

#include <QDir>
#include <QFile>

#include "main_parameters.h"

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
  Show_run(".");
}

void Results_view::Set_follow_interval(int milliseconds) {
  follow_interval_ms_ = milliseconds;
  charts_->Set_flush_interval(milliseconds);
}

void Results_view::Show_run(const QString& directory) {
  maps_pending_ = false;
  maps_->Show_run(directory);
  charts_->Show_run(maps_->Run());
  setTabEnabled(validation_tab_, validation_->Show_run(directory));
  comparison_->Show_run(directory);
}

void Results_view::Run_started(int first_year) {
  first_year_ = first_year;
  // The log's echo may not have reached the file yet: the units and the
  // tolerances come from "main.1", which the run has just read.
  const Main_parameters parameters = Read_main_parameters(".");
  // The directory as last shown: rereading it (and its old log) now would
  // cost the run.
  const Run_directory& run = maps_->Run();
  run_classes_ = parameters.cover_codes.empty()
                     ? run.Classes()
                     : Classes_for(parameters.cover_codes, run.Classes());
  const QString unit = Area_unit_of(parameters.cellsize);
  charts_->Start_run(run_classes_, unit, parameters.iteration_mode == 0 ? QString("%") : unit,
                     parameters.largest_allowed, parameters.average_allowed, first_year,
                     run.Initial_areas(run_classes_, parameters.cellsize));
  maps_->Begin_run(first_year);
  since_follow_.start();
  maps_pending_ = false;
}

void Results_view::Year_started(int year) { charts_->Start_year(year); }

void Results_view::Pass_done(int pass, double largest, double average) {
  charts_->Add_pass(pass, largest, average);
}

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
  if (since_follow_.isValid() && since_follow_.elapsed() < follow_interval_ms_) return;
  maps_->Follow_new_maps();
  maps_pending_ = false;
  since_follow_.start();
}

void Results_view::Run_ended() {
  charts_->Flush();
  // The log is complete now: the charts take its figures.
  Show_run(".");
}

}  // namespace tervano
