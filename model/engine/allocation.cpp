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
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/allocation_plan.h"
#include "engine/cell_parts.h"
#include "engine/engine.h"
#include "engine/parallel.h"
#include "state/state.h"

namespace tervano {

namespace {

AllocationPlan& Plan_of_this_pass(ModelState& state, RunLog& log) {
  std::shared_ptr<AllocationPlan>& slot = state.allocation_plan;
  if (!slot) slot = std::make_shared<AllocationPlan>();
  AllocationPlan& plan = *slot;
  const bool follows = state.iteration > 1 && plan.last_pass == state.iteration - 1;
  if (!follows) {
    try {
      Prepare_allocation(state, plan);
    } catch (const std::bad_alloc&) {
      slot.reset();
      Out_of_memory(log);
    }
  }
  plan.last_pass = state.iteration;
  return plan;
}

OpenCells Open_cells_of(ModelState& state, AllocationPlan& plan, const OpenPiece& piece) {
  OpenCells cells;
  const int j = piece.begin;
  cells.n = piece.end - piece.begin;
  cells.n_cover = plan.n_cover;
  for (int k = 0; k < plan.n_cover; ++k) {
    cells.prob[k] = plan.prob[k].data() + j;
    cells.iter[k] = state.iter[piece.set][plan.codes[k]];
    cells.bonus[k] = plan.bonus[k];
  }
  cells.present_prob = plan.present_prob.data() + j;
  cells.present = plan.present.data() + j;
  cells.choice = plan.choice[plan.current].data() + j;
  cells.previous = plan.choice[plan.current ^ 1].data() + j;
  cells.changed = plan.changed.data() + j;
  return cells;
}

// Runs the per-pass work piece by piece, the pieces spread over the
// threads; each piece lists its changed cells in its own part of the list.
void Choose_in_pieces(ModelState& state, AllocationPlan& plan) {
  const BestOfTotals best = Best_of_totals(state.pass_kernel);
  const long pieces = static_cast<long>(plan.pieces.size());
  Parallel_for(state, pieces, Threads_for(state.threads, pieces), [&](long p) {
    plan.changed_in_piece[p] = best(Open_cells_of(state, plan, plan.pieces[p]));
  });
}

// A cell without a choice always differs from the last pass.
bool Some_cell_unplaced(const AllocationPlan& plan) {
  const std::uint8_t* choice = plan.choice[plan.current].data();
  for (std::size_t p = 0; p < plan.pieces.size(); ++p) {
    const OpenPiece& piece = plan.pieces[p];
    const std::uint16_t* changed = plan.changed.data() + piece.begin;
    for (int i = 0; i < plan.changed_in_piece[p]; ++i) {
      if (choice[piece.begin + changed[i]] == NO_CHOICE) return true;
    }
  }
  return false;
}

void Write_cell(ModelState& state, const AllocationPlan& plan, int cell, int position) {
  for (int k = 0; k < plan.n_cover; ++k) {
    state.alloc_map[plan.codes[k]].data()[cell] = k == position ? 1 : 0;
  }
}

void Write_fixed_cells(ModelState& state, const AllocationPlan& plan) {
  const long n = static_cast<long>(plan.fixed_cell.size());
  Parallel_for(state, n, Threads_for(state.threads, n / OPEN_PIECE),
               [&](long i) { Write_cell(state, plan, plan.fixed_cell[i], plan.fixed_choice[i]); });
}

// Every open cell's grids, and the count of open cells per set and chosen
// position.
void Write_every_cell(ModelState& state, AllocationPlan& plan) {
  Write_fixed_cells(state, plan);
  const std::uint8_t* choice = plan.choice[plan.current].data();
  plan.open_count.Clear();
  // Counted per piece, then added up: the counts are integers.
  const long pieces = static_cast<long>(plan.pieces.size());
  std::vector<int>& piece_counts = plan.piece_counts;
  std::fill(piece_counts.begin(), piece_counts.end(), 0);
  Parallel_for(state, pieces, Threads_for(state.threads, pieces), [&](long p) {
    const OpenPiece& piece = plan.pieces[p];
    const bool keep = plan.keep_all[piece.set] != 0;
    int* counts = piece_counts.data() + p * MAX_COVER;
    for (int j = piece.begin; j < piece.end; ++j) {
      if (plan.present[j] < 0) continue;  // padding
      Write_cell(state, plan, plan.open_cell[j], keep ? plan.present[j] : choice[j]);
      ++counts[choice[j]];
    }
  });
  for (long p = 0; p < pieces; ++p) {
    int* counts = plan.open_count[plan.pieces[p].set];
    for (int k = 0; k < plan.n_cover; ++k) counts[k] += piece_counts[p * MAX_COVER + k];
  }
}

void Write_changed_cells(ModelState& state, AllocationPlan& plan) {
  const std::uint8_t* choice = plan.choice[plan.current].data();
  const std::uint8_t* previous = plan.choice[plan.current ^ 1].data();
  for (std::size_t p = 0; p < plan.pieces.size(); ++p) {
    const OpenPiece& piece = plan.pieces[p];
    if (plan.keep_all[piece.set] != 0) continue;
    int* counts = plan.open_count[piece.set];
    const std::uint16_t* changed = plan.changed.data() + piece.begin;
    for (int i = 0; i < plan.changed_in_piece[p]; ++i) {
      const int j = piece.begin + changed[i];
      const int cell = plan.open_cell[j];
      state.alloc_map[plan.codes[previous[j]]].data()[cell] = 0;
      state.alloc_map[plan.codes[choice[j]]].data()[cell] = 1;
      --counts[previous[j]];
      ++counts[choice[j]];
    }
  }
}

void Count_cells(ModelState& state, AllocationPlan& plan) {
  if (!plan.counts_apply) return;
  for (int e = 0; e < plan.sets; ++e) {
    const int* open = plan.keep_all[e] != 0 ? plan.present_count[e] : plan.open_count[e];
    for (int k = 0; k < plan.n_cover; ++k) {
      const int c = plan.codes[k];
      plan.count[e][c] = plan.fixed_count[e][c] + open[k];
    }
  }
  plan.counted_pass = state.iteration;
}

// The one exchange of a pass in parts: every part's counts added up,
// whether any part has an unplaced cell (true then), and whether any part
// was asked to stop.
bool Add_up_parts(ModelState& state, AllocationPlan& plan, bool unplaced) {
  int* totals = plan.part_totals.data();
  const int n = plan.count.size();
  std::copy(plan.count.data(), plan.count.data() + n, totals);
  if (unplaced) std::fill(totals, totals + n, 0);
  totals[n + UNPLACED_FLAG] = unplaced ? 1 : 0;
  totals[n + STOP_FLAG] = state.stop.Asked_here() ? 1 : 0;
  Row_parts(state)->Sum_counts(totals, n + PASS_FLAGS);
  state.stop.agreed = totals[n + STOP_FLAG] != 0 ? 1 : 0;
  if (totals[n + UNPLACED_FLAG] != 0) return true;
  std::copy(totals, totals + n, plan.count.data());
  return false;
}

}  // namespace

void Allocate(ModelState& state, RunLog& log) {
  AllocationPlan& plan = Plan_of_this_pass(state, log);
  if (!plan.applies) {
    Allocate_reference(state, log);
    return;
  }
  Choose_in_pieces(state, plan);
  bool unplaced = Some_cell_unplaced(plan);
  if (!unplaced) {
    if (!plan.written) {
      Write_every_cell(state, plan);
      plan.written = true;
    } else {
      Write_changed_cells(state, plan);
    }
    Count_cells(state, plan);
  }
  if (plan.in_parts) unplaced = Add_up_parts(state, plan, unplaced);
  if (unplaced) {
    // The plain pass ends the run at the first such cell, with the grids
    // as far as it got; every part runs it, as every part knows of the cell.
    state.allocation_plan.reset();
    Allocate_reference(state, log);
    return;
  }
  plan.current ^= 1;
}

}  // namespace tervano
