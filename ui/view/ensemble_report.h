// The report of an ensemble folder: the summary maps as PNG on their
// colour ramps with the scale, the area envelopes of every type against
// the demand as charts, and an index.html that shows them with the
// members and their agreement. Needs a QApplication (offscreen will do).
#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "ensemble_folder.h"

namespace tervano {

struct Ensemble_report_options {
  QString ensemble_directory = ".";
  // The study folder the ensemble ran on, for the class names and colours
  // ("": numbered types).
  QString study_directory;
  QString output_directory;  // "" for "report" inside the ensemble folder
  int pixels_per_cell = 4;
};

// Writes the report; false with the reason in `error` when the folder is
// no ensemble's, holds no summaries, or a file cannot be written.
// `progress` hears the name of every file written.
bool Write_ensemble_report(const Ensemble_report_options& options, QString& error,
                           const std::function<void(const QString&)>& progress = {});

// The envelope chart of one type and region as a picture.
QImage Envelope_picture(const Ensemble_folder& ensemble, int region, const Cover_class& type,
                        QSize size, bool minus_demand = false);

}  // namespace tervano
