// The rows of the grids that the pass and the demand comparison go over:
// every row in one process, this part's own rows when the study area's
// rows are split over parts (the others add up their counts).
#pragma once

#include "engine/cell_parts.h"
#include "state/state.h"

namespace tervano {

// The rows, as rows of the grids.
inline RowBlock Own_grid_rows(const ModelState& state) {
  if (Row_parts(state) == nullptr) return {0, state.nrows};
  return {state.held.Own_first_local(), state.held.Own_end_local()};
}

// The study area's index of a cell of the grids: what a message names and
// a fault's place is.
inline long long Study_cell(const ModelState& state, long long grid_cell) {
  return grid_cell + static_cast<long long>(state.held.first) * state.ncols;
}

}  // namespace tervano
