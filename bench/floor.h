// The floor of an allocation pass: the least work any correct pass must do
// on a study area, as a yardstick for the pass (compiled for this machine,
// see CMakeLists.txt; it is not part of the model).
#pragma once

#include <cstdint>

namespace tervano::bench {

inline constexpr int FLOOR_TYPES = 5;

struct FloorInput {
  int nrows = 0;
  int ncols = 0;
  int stride = 0;                       // cells from one row to the next
  const float* prob[FLOOR_TYPES] = {};  // by type
  const std::int32_t* cover = nullptr;  // present type of each cell
  float iter[FLOOR_TYPES] = {};         // iteration variable of each type
  float bonus[FLOOR_TYPES] = {};        // staticity below 1 of each type, else 0
};

// For every cell the best of the 5 totals single(probability - iteration
// variable, plus the bonus on the present type), the lowest type winning a
// tie, and the count of cells per type.
void Floor_pass(const FloorInput& in, int counts[FLOOR_TYPES]);

}  // namespace tervano::bench
