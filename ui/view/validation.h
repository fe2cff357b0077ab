// The figures of a validation of the run (tervano-validate's JSON: an
// object "measures" of named figures, an array "per_type" of objects and an
// object "maps" of the maps compared), as tables for the window and the
// report: each figure by its name, with its unit and what it says, its
// value formatted.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tervano {

// A figure as shown: its name, its value in its unit and what it says.
struct Shown_figure {
  QString key;      // as in the JSON ("kappa")
  QString name;     // "Cohen's Kappa"; the key for a figure not described
  QString value;    // "75.00", "10,089", "undefined"
  QString unit;     // "% of the cells compared", "cells", ""
  QString meaning;  // a sentence; "" for a figure not described
};

struct Validation_figures {
  QString file;
  // Which maps were compared ("simulated cov_all.15 (2015)", "observed
  // obs.tif"), the years those of the run that log.fil records, which
  // ended as `run` says ("the run completed"; "" without a map of it).
  // Empty for a result of an older tervano-validate, which did not record
  // them.
  QStringList maps;
  QString run;
  std::vector<Shown_figure> measures;
  // The per-type table: a heading (name and unit) and a figure per column.
  std::vector<Shown_figure> per_type_columns;
  std::vector<std::vector<Shown_figure>> per_type_rows;
};

// The validation result of a run directory: "validate.json" (the name
// tervano-validate writes by default), else "validation.json", else the
// first JSON file with a "measures" object; nothing when there is none.
std::optional<Validation_figures> Find_validation(const QString& directory);

// Reads one file; nothing when it is not such a result.
std::optional<Validation_figures> Read_validation(const QString& file);
// The figures of such a result already read (the JSON's object).
Validation_figures Figures_of_validation(const QJsonObject& result);

}  // namespace tervano
