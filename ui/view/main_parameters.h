// The values of "main.1" labelled with their meaning, as the run's own
// reader reads them (the counts decide how many values some rows hold), for
// the editor's form view, and the cover types a study area not yet run
// lists.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "input/main_parameters_reader.h"

namespace tervano {

struct Labelled_value {
  int line = 0;  // text line of the value, from 1
  QString value;
  QString meaning;
};

struct Labelled_main_file {
  // Also the values past the last one read, as "not read by the run".
  std::vector<Labelled_value> values;
  // Each with the place of its value: what the run would refuse.
  std::vector<MainProblem> problems;
  bool complete = false;  // every value the run reads is there
};

// The meaning of a value of main.1 ("cover type code 2").
QString Meaning_of(const MainPlace& place);

Labelled_main_file Label_main_parameters(const QString& text);

// The main.1 of a folder as the run's reader reads it (with the large
// capacities); none when it cannot be read or a value is missing or
// malformed.
std::optional<MainParameters> Read_main_parameters(const QString& folder);

}  // namespace tervano
