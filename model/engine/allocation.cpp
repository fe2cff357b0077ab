// One allocation pass: every allocatable cell goes to the admitted cover
// type with the highest total probability (suitability minus the type's
// iteration variable, plus the staticity bonus of the present type), unless
// a keep rule holds it in its present type. Protected cells keep their type.
//
// The pass is prepared once a year (allocation_plan.h): the first pass of a
// year (iteration 1), and any pass that does not directly follow the one
// before (iteration not one more than the last pass's), sorts the cells
// afresh from the state's fields and writes every handled cell's allocation
// grids. The passes that follow within the year take only the new iteration
// variables, pick the best total of each open cell and rewrite the grids of
// the cells whose choice changed; so between two passes of a year nothing
// but the demand comparison may change the pass's inputs or the allocation
// grids, which is how the year loop runs. The results are those of the
// plain pass (allocation_reference.cpp) to the bit; where the prepared pass
// does not apply, and for a cell that no rule can place, the plain pass
// runs.
#include <cstdint>
#include <memory>

#include "engine/allocation_plan.h"
#include "engine/engine.h"
#include "state/state.h"

namespace tervano {

namespace {

AllocationPlan& Plan_of_this_pass() {
  std::shared_ptr<AllocationPlan>& slot = state.allocation_plan;
  if (!slot) slot = std::make_shared<AllocationPlan>();
  AllocationPlan& plan = *slot;
  const bool follows = state.iteration > 1 && plan.last_pass == state.iteration - 1;
  if (!follows) Prepare_allocation(plan);
  plan.last_pass = state.iteration;
  return plan;
}

OpenCells Open_cells_of(AllocationPlan& plan) {
  OpenCells cells;
  cells.n = plan.n_open;
  cells.n_cover = plan.n_cover;
  for (int k = 0; k < plan.n_cover; ++k) {
    cells.prob[k] = plan.prob[k].data();
    cells.iter[k] = state.iter[0][plan.codes[k]];
    cells.bonus[k] = plan.bonus[k];
  }
  cells.present_prob = plan.present_prob.data();
  cells.present = plan.present.data();
  cells.choice = plan.choice[plan.current].data();
  cells.previous = plan.choice[plan.current ^ 1].data();
  cells.changed = plan.changed.data();
  return cells;
}

// A cell without a choice always differs from the last pass.
bool Some_cell_unplaced(const AllocationPlan& plan, int n_changed) {
  const std::uint8_t* choice = plan.choice[plan.current].data();
  for (int i = 0; i < n_changed; ++i) {
    if (choice[plan.changed[i]] == NO_CHOICE) return true;
  }
  return false;
}

void Write_cell(const AllocationPlan& plan, int cell, int position) {
  for (int k = 0; k < plan.n_cover; ++k) {
    state.alloc_map[plan.codes[k]].data()[cell] = k == position ? 1 : 0;
  }
}

void Write_every_cell(AllocationPlan& plan) {
  for (std::size_t i = 0; i < plan.fixed_cell.size(); ++i) {
    Write_cell(plan, plan.fixed_cell[i], plan.fixed_choice[i]);
  }
  const std::uint8_t* choice = plan.choice[plan.current].data();
  for (int k = 0; k < plan.n_cover; ++k) plan.open_count[k] = 0;
  for (int j = 0; j < plan.n_open; ++j) {
    Write_cell(plan, plan.open_cell[j], plan.keep_all ? plan.present[j] : choice[j]);
    ++plan.open_count[choice[j]];
  }
}

void Write_changed_cells(AllocationPlan& plan, int n_changed) {
  const std::uint8_t* choice = plan.choice[plan.current].data();
  const std::uint8_t* previous = plan.choice[plan.current ^ 1].data();
  for (int i = 0; i < n_changed; ++i) {
    const int j = plan.changed[i];
    const int cell = plan.open_cell[j];
    state.alloc_map[plan.codes[previous[j]]].data()[cell] = 0;
    state.alloc_map[plan.codes[choice[j]]].data()[cell] = 1;
    --plan.open_count[previous[j]];
    ++plan.open_count[choice[j]];
  }
}

void Count_cells(AllocationPlan& plan) {
  if (!plan.counts_apply) return;
  for (int k = 0; k < plan.n_cover; ++k) {
    const int open = plan.keep_all ? plan.present_count[k] : plan.open_count[k];
    plan.count[plan.codes[k]] = plan.fixed_count[plan.codes[k]] + open;
  }
  plan.counted_pass = state.iteration;
}

}  // namespace

void Allocate() {
  AllocationPlan& plan = Plan_of_this_pass();
  if (!plan.applies) {
    Allocate_reference();
    return;
  }
  const int n_changed = Best_of_totals()(Open_cells_of(plan));
  if (Some_cell_unplaced(plan, n_changed)) {
    // The plain pass ends the run at the first such cell, with the grids
    // as far as it got.
    state.allocation_plan.reset();
    Allocate_reference();
    return;
  }
  if (!plan.written) {
    Write_every_cell(plan);
    plan.written = true;
  } else if (!plan.keep_all) {
    Write_changed_cells(plan, n_changed);
  }
  Count_cells(plan);
  plan.current ^= 1;
}

}  // namespace tervano
