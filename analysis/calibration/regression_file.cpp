/*
 * Prints the equations of all region sets into one string in the order given, each header line
 * followed by its indented term lines, with nothing marking where a region set ends.
 */
#include "regression_file.h"

#include <cstdio>

namespace tervano::analysis {

std::string Format_regression(const std::vector<std::vector<Equation>>& region_sets) {
  std::string text;
  char line[128];
  for (const auto& equations : region_sets)
    for (const Equation& e : equations) {
      std::snprintf(line, sizeof line, "%d %.17g %zu\n", e.type, e.constant, e.terms.size());
      text += line;
      for (const auto& [coefficient, grid] : e.terms) {
        std::snprintf(line, sizeof line, "  %.9g %d\n", coefficient, grid);
        text += line;
      }
    }
  return text;
}

}  // namespace tervano::analysis
