// tervano-batch --check: the check of the inputs, printed.
#pragma once

#include <string>
#include <vector>

namespace tervano::batch {

// Prints every problem on standard output, one a line ("FILE: row R,
// column C: ..."), then the notes ("note: ..."); returns 0 when there is
// no problem, 1 otherwise. regression_file: as Check_inputs takes it.
int Report_check(const std::vector<std::string>& files, bool large,
                 const std::string& regression_file);

}  // namespace tervano::batch
