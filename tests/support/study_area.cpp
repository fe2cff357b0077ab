/*
 * Prepares run directories from texts held in memory: changes are laid over a copy of the area by
 * file name, and the result is written to the current directory.
 */
#include "study_area.h"

#include "files.h"

namespace tervano::testing {

void Write_run_directory(const StudyArea& area, const StudyArea& changes) {
  StudyArea files = area;
  for (const auto& [name, text] : changes) files[name] = text;
  for (const auto& [name, text] : files)
    if (!text.empty()) Write_file(name, text);
}

// The blank precedes each column but the first, so no line ends in one.
std::string Grid_text(int rows, int cols, const std::function<std::string(int, int)>& value) {
  std::string text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c > 0) text += ' ';
      text += value(r, c);
    }
    text += "\n";
  }
  return text;
}

}  // namespace tervano::testing
