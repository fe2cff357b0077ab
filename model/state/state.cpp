#include "state/state.h"

#include <new>

#include "run/log.h"

namespace tervano {

ModelState state;

namespace {

template <class Visit>
void For_each_grid(Visit visit) {
  for (auto& g : state.grids) visit(g);
  for (auto& g : state.prob_map) visit(g);
  for (auto& g : state.alloc_map) visit(g);
  visit(state.cover_map);
  visit(state.region_map);
  visit(state.age_map);
}

}  // namespace

void Reset_state() {
  Close_log();
  state = ModelState{};
}

void Make_mat() {
  try {
    For_each_grid([](auto& grid) { grid.allocate(); });
  } catch (const std::bad_alloc&) {
    Fatal("Make_mat out of memory\n");
  }
}

void Free_mat() {
  For_each_grid([](auto& grid) { grid.release(); });
}

}  // namespace tervano
