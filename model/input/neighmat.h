// The neighbourhood settings "neighmat.txt": a weight per cover type and a
// square window of weights around a cell for each type.
#pragma once

#include "run/run_context.h"
#include "state/state.h"

namespace tervano {

// The weight table holds windows of up to 49 x 49 cells per type.
inline constexpr int MAX_HALF_WIDTH = 24;
inline constexpr int MAX_WIDTH = 2 * MAX_HALF_WIDTH + 1;

// The settings of "neighmat.txt" for one year.
struct Kernels {
  int half_width[MAX_COVER];
  float weight[MAX_COVER][MAX_WIDTH][MAX_WIDTH];  // [row offset + s][column offset + s]
};

// Reads and logs the file; the types' weights go to neigh_weight.
void Read_neighmat(RunContext& run, Kernels& kernels);

}  // namespace tervano
