// The report of a finished run directory: its figures as CSV, its maps and
// charts as PNG, and an index.html that shows them with the run's
// parameters. Needs a QApplication (the offscreen platform will do).
#pragma once

#include <QString>
#include <functional>

#include "run_results.h"

namespace tervano {

struct Report_options {
  // The study area's folder, and that of the run's outputs (log.fil, its
  // maps; "": the study area's folder; relative: from the study area's).
  QString run_directory = ".";
  QString run_outputs;
  QString output_directory;  // "" for "report" inside the folder of the run's outputs
  int pixels_per_cell = 4;
};

// Writes the report; false with the reason in `error` when the run
// directory has no readable log or a file cannot be written. `progress`
// hears the name of every file written.
bool Write_report(const Report_options& options, QString& error,
                  const std::function<void(const QString&)>& progress = {});

// The CSV texts, from the log (and, without iteration lines, the maps).
QString Areas_csv(const Run_results& run);
QString Convergence_csv(const Run_log& log);

// The style sheet of the reports' pages.
const char* Report_style();

// A CSV text field, quoted where it must be and guarded against being
// read as a formula.
QString Csv_field(const QString& text);

}  // namespace tervano
