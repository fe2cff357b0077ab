// The regression files "alloc1.reg" and "alloc2.reg" as the model reads
// them: per region set and cover type a block of the type number, the
// constant, the number of terms and one line per term (coefficient, grid
// number).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tervano::analysis {

struct Equation {
  int type = 0;
  double constant = 0;
  std::vector<std::pair<double, int>> terms;  // coefficient, grid number
};

// region_sets[r] holds the blocks of region set r in file order. The
// constant is written to be read back as the same double, a coefficient
// (read in single precision) with nine significant digits.
std::string Format_regression(const std::vector<std::vector<Equation>>& region_sets);

}  // namespace tervano::analysis
