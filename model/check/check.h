// The check of a study area before a run: every input of every year read
// as the run would read it, nothing written, and every problem reported at
// once instead of the first one ending a run.
#pragma once

#include <string>
#include <vector>

#include "input/problem.h"

namespace tervano {

struct CheckReport {
  // What a run would end on, or take wrongly without a word: files that are
  // missing or malformed in any year, grid headers that disagree with
  // main.1, values outside their range, equations whose probabilities are
  // all near 0 or 1, demand that cannot be met.
  std::vector<InputProblem> errors;
  // Inputs the run will not use.
  std::vector<InputProblem> notes;
};

// Checks the study area in the current directory for a run with this
// demand scenario and region file; large: with the capacities of --large;
// the location regression from regression_file in place of "alloc1.reg"
// when it names one.
CheckReport Check_inputs(const std::string& demand_file, const std::string& region_file, bool large,
                         const std::string& regression_file = "");

// Probabilities below this, or above 1 minus it, count as near 0 or 1.
inline constexpr double SATURATED_PROBABILITY = 0.001;

}  // namespace tervano
