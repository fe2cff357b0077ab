// "main.1" as the check reads it: through the run's own reader, with the
// capacity tests and the refusals of a run reported as problems, each at
// the line of the value it is about.
#pragma once

#include <vector>

#include "input/problem.h"
#include "state/main_parameters.h"

namespace tervano::check {

// False when main.1 cannot be read to its end or holds values the rest of
// the check cannot go on from; the problems are added to errors.
bool Read_main_file(bool large, MainParameters& main, std::vector<InputProblem>& errors);

// Whether a grid slot holds a map in a run (a mask entry of allow.txt).
bool Slot_holds_map(const MainParameters& main, int slot);

}  // namespace tervano::check
