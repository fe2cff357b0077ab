// The allocation engine: suitability, allocation pass, demand comparison,
// land-use history and neighbourhood enrichment.
#pragma once

#include "state/state.h"

namespace tervano {

// Allocated areas by iteration set and cover code.
using Areas = double[MAX_REGIONS][MAX_COVER];

// The area of n allocated cells in a large study area: whole cells times
// the cell area, in double precision.
inline double Area_of_whole_cells(long long n) {
  return static_cast<double>(n) * static_cast<double>(state.cellsize);
}

void Calc_prob();        // probability map per cover type
void Allocate();         // one allocation pass
void Reset_iteration();  // iteration variables to 0.5 at the start of a year
void Compare_demand();   // areas against demand, iteration variables, deviations
// The areas of the last pass by iteration set and cover type.
void Allocated_areas(Areas& areas);
void Draw_initial_ages();  // random initial ages (history mode 1 or 2)
void Advance_ages();       // the ages after a year
void Calc_neigh();         // "neighmat.txt" and the neighbourhood grids

// The plain cell-by-cell forms of one pass and of the comparison, with the
// same results: the reference that the prepared pass is checked against.
void Allocate_reference();
void Compare_demand_reference();

}  // namespace tervano
