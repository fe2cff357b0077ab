// The writer of "classes.csv" (the layout is described in input/classes.h).
#pragma once

#include <string>
#include <vector>

#include "input/classes.h"

namespace tervano {

// The header line and one line per class in the given order, a name
// quoted when it holds a comma, a quote or blanks at an end (a line break
// in a name becomes a blank).
std::string Format_classes(const std::vector<CoverClass>& classes);
// Writes that text whole; false when the file cannot be written.
bool Write_classes(const std::string& file_name, const std::vector<CoverClass>& classes);

}  // namespace tervano
