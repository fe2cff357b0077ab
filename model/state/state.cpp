/*
 * Makes and frees the grids of a run. Allocation, the count after a failure and release all go
 * through For_each_grid, so a new grid has to be added there to be handled by each of them.
 * Make_mat frees first, so a repeated call starts from empty grids.
 */
#include "state/state.h"

#include <new>

#include "run/log.h"

namespace tervano {

namespace {

template <class Visit>
void For_each_grid(ModelState& state, Visit visit) {
  for (auto& g : state.grids) visit(g);
  for (auto& g : state.prob_map) visit(g);
  for (auto& g : state.alloc_map) visit(g);
  visit(state.cover_map);
  visit(state.region_map);
  visit(state.age_map);
}

}  // namespace

void Out_of_memory(RunLog& log) { Fatal(log, "Make_mat out of memory\n"); }

void Make_mat(ModelState& state, RunLog& log) {
  try {
    Free_mat(state);
    // Rows split over parts stay as the split gave them.
    if (!state.held.split) state.held = Every_row(state);
    // The lists get their lengths first, as For_each_grid reaches only grids that exist.
    state.grids.resize(Slots_in_use(state));
    state.prob_map.resize(state.n_cover);
    state.alloc_map.resize(state.n_cover);
    For_each_grid(state, [&](auto& grid) { grid.allocate(state.held.Count(), state.ncols); });
  } catch (const std::bad_alloc&) {
    // The bytes of every grid, as the step needs them all.
    long long grids = 0;
    For_each_grid(state, [&](auto&) { ++grids; });
    const long long bytes =
        grids * state.nrows * state.ncols * static_cast<long long>(sizeof(float));
    // Frees only after the count, since Free_mat empties the lists being counted.
    Free_mat(state);
    Fatal(log, "Make_mat out of memory (%lld bytes for %lld grids of %d x %d cells)\n", bytes,
          grids, state.nrows, state.ncols);
  }
}

void Free_mat(ModelState& state) {
  For_each_grid(state, [](auto& grid) { grid.release(); });
  state.grids.clear();
  state.prob_map.clear();
  state.alloc_map.clear();
}

}  // namespace tervano
