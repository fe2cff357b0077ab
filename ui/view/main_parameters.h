// The values of "main.1" labelled with their meaning, in the order the run
// reads them (the counts decide how many values some rows hold), for the
// editor's form view and for the views' units before a log exists.
#pragma once

#include <QString>
#include <vector>

namespace tervano {

struct Labelled_value {
  int line = 0;  // text line of the value, from 1
  QString value;
  QString meaning;
};

struct Main_parameters {
  std::vector<Labelled_value> values;  // also the values past the last one read, as "not read"
  // The figures the views need.
  std::vector<int> cover_codes;
  int start_year = 0;
  int iteration_mode = 0;
  double average_allowed = 0, largest_allowed = 0;
  double cellsize = 0;
  bool complete = false;  // every value the run reads is there
};

Main_parameters Label_main_parameters(const QString& text);

// The labelled "main.1" of a folder; empty when it cannot be read.
Main_parameters Read_main_parameters(const QString& folder);

}  // namespace tervano
