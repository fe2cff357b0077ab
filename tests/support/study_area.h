// Small study areas as the tests make them: the text of each file of a run
// directory by name, written at once, a case changing what it is about.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace tervano::testing {

using StudyArea = std::map<std::string, std::string>;

// Writes the area into the current directory with the changes made: a
// changed text replaces the file's, an empty one leaves the file out.
void Write_run_directory(const StudyArea& area, const StudyArea& changes = {});

// A grid's text: rows lines of cols values, value(row, column) each,
// separated by blanks.
std::string Grid_text(int rows, int cols, const std::function<std::string(int, int)>& value);

}  // namespace tervano::testing
