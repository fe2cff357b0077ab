// The figures of a validation of the run (tervano-validate's JSON: an
// object "measures" of named figures and an array "per_type" of objects),
// as a table for the window and the report.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tervano {

struct Validation_figures {
  QString file;
  std::vector<std::pair<QString, QString>> measures;  // name, value
  QStringList per_type_columns;
  std::vector<QStringList> per_type_rows;
};

// The validation result of a run directory: "validation.json", else the
// first JSON file with a "measures" object; nothing when there is none.
std::optional<Validation_figures> Find_validation(const QString& directory);

// Reads one file; nothing when it is not such a result.
std::optional<Validation_figures> Read_validation(const QString& file);

}  // namespace tervano
