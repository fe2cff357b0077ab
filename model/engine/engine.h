// The allocation engine: suitability, allocation pass, demand comparison,
// land-use history and neighbourhood enrichment.
#pragma once

#include "run/run_context.h"
#include "state/state.h"

namespace tervano {

// Allocated areas by iteration set and cover code.
using Areas = double[MAX_REGIONS][MAX_COVER];

// The area of n allocated cells in a large study area: whole cells times
// the cell area, in double precision.
inline double Area_of_whole_cells(const ModelState& state, long long n) {
  return static_cast<double>(n) * static_cast<double>(state.cellsize);
}

void Calc_prob(ModelState& state);              // probability map per cover type
void Allocate(ModelState& state, RunLog& log);  // one allocation pass
void Reset_iteration(ModelState& state);        // iteration variables to 0.5 at the start of a year
void Compare_demand(ModelState& state,
                    RunLog& log);  // areas against demand, iteration variables, deviations
// The areas of the last pass by iteration set and cover type.
void Allocated_areas(const ModelState& state, Areas& areas);
void Draw_initial_ages(ModelState& state);  // random initial ages (history mode 1 or 2)
void Advance_ages(ModelState& state);       // the ages after a year
void Calc_neigh(RunContext& run);           // "neighmat.txt" and the neighbourhood grids

// The plain cell-by-cell forms of one pass and of the comparison, with the
// same results: the reference that the prepared pass is checked against.
void Allocate_reference(ModelState& state, RunLog& log);
void Compare_demand_reference(ModelState& state, RunLog& log);

}  // namespace tervano
