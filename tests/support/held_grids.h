// A part's grids made from whole ones, for tests and benchmarks that set up
// a study area whole and then hand each part its rows.
#pragma once

#include <cstring>
#include <utility>

#include "engine/cell_parts.h"
#include "state/state.h"

namespace tervano::testing {

// The grid holds the held rows of the whole grid only.
template <class Cell>
void Keep_rows(Grid<Cell>& grid, const HeldRows& held) {
  Grid<Cell> rows;
  rows.allocate(held.Count(), static_cast<int>(grid.columns()));
  std::memcpy(rows.data(), grid[held.first], sizeof(Cell) * rows.size());
  grid = std::move(rows);
}

// Every grid of the part holds the held rows of the whole ones only, and
// the record takes the part's rows and parts.
inline void Keep_held_rows(ModelState& state, const HeldRows& held, CellParts& parts) {
  for (auto& grid : state.grids) Keep_rows(grid, held);
  for (auto& grid : state.prob_map) Keep_rows(grid, held);
  for (auto& grid : state.alloc_map) Keep_rows(grid, held);
  for (auto* grid : {&state.cover_map, &state.region_map, &state.age_map}) Keep_rows(*grid, held);
  state.held = held;
  state.parts = &parts;
}

}  // namespace tervano::testing
