// Prepare_allocation: sorts the year's cells for the prepared pass. A cell
// whose allocation cannot change within the year (protected, or kept by
// staticity 1 while its type's demand does not fall) is fixed; every other
// allocatable cell is open and keeps, per candidate, its probability where
// the conversion matrix, the masks, the ages and the demand directions admit
// the candidate and NaN where they do not. The open cells are grouped by
// iteration set, each set in grid order.
#include "engine/allocation_plan.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "engine/cell_parts.h"
#include "engine/conversion_rules.h"
#include "engine/engine.h"
#include "engine/own_rows.h"
#include "state/state.h"

namespace tervano {

namespace {

constexpr float NOT_ADMITTED = std::numeric_limits<float>::quiet_NaN();

struct PresentRules {
  bool keep = false;
  CandidateRule candidate[MAX_COVER];
};

// The rules of present type f in iteration set e: rules[e * n_cover + f].
using SetRules = std::vector<PresentRules>;

bool Codes_fit(ModelState& state) {
  if (state.n_cover < 1 || state.n_cover > MAX_COVER) return false;
  if (static_cast<int>(state.prob_map.size()) < state.n_cover) return false;
  bool seen[MAX_COVER] = {};
  for (int k = 0; k < state.n_cover; ++k) {
    const int c = state.cover_codes[k];
    if (c < 0 || c >= state.n_cover || seen[c]) return false;
    seen[c] = true;
  }
  return true;
}

// The layout the prepared pass covers; outside it the plain pass runs.
bool Inputs_fit(ModelState& state) {
  if (!Codes_fit(state)) return false;
  if (state.nrows < 0 || state.ncols < 0) return false;
  if (Iteration_sets(state) > state.iter.regions()) return false;
  const int slots = static_cast<int>(state.grids.size());
  for (int f = 0; f < state.n_cover; ++f) {
    for (int k = 0; k < state.n_cover; ++k) {
      const int v = state.allow[f][k];
      if (v > 1 && v < 100 && v >= slots) return false;
    }
  }
  return true;
}

void Build_rules(ModelState& state, SetRules& rules, int sets) {
  const int n = state.n_cover;
  rules.resize(static_cast<std::size_t>(sets) * n);
  for (int e = 0; e < sets; ++e) {
    for (int f = 0; f < n; ++f) {
      PresentRules& present = rules[e * n + f];
      present.keep = Keeps_present_type(state, e, f);
      for (int k = 0; k < n; ++k) present.candidate[k] = Candidate_rule(state, e, f, k);
    }
  }
}

// The iteration set a counted cell belongs to, as the demand comparison
// takes it.
int Counted_set(ModelState& state, int region) {
  return state.region_switch == 1 ? Region_of(region) : 0;
}

// The iteration set an allocatable cell is allocated in.
int Allocated_set(ModelState& state, int region) { return state.region_switch == 1 ? region : 0; }

int Whole_groups(int cells) { return (cells + OPEN_GROUP - 1) / OPEN_GROUP * OPEN_GROUP; }

void Size_open_cells(AllocationPlan& plan, int cells) {
  for (int k = 0; k < plan.n_cover; ++k) plan.prob[k].Resize(cells);
  plan.present_prob.Resize(cells);
  plan.present.Resize(cells);
  plan.open_cell.Resize(cells);
  plan.choice[0].Resize(cells);
  plan.choice[1].Resize(cells);
  plan.changed.Resize(cells);
}

// What the sorting needs of a cell: -1 when it lies outside what the
// prepared pass covers, 0 when it is not open, 1 when it is.
int Open_cell_kind(ModelState& state, const SetRules& rules, int sets, int region, int cover,
                   int& set) {
  if (region < FIRST_ALLOCATABLE) return 0;
  set = Allocated_set(state, region);
  if (set < 0 || set >= sets || cover < 0 || cover >= state.n_cover) return -1;
  return rules[set * state.n_cover + cover].keep ? 0 : 1;
}

// The first open cell of each set's block, and the number of fixed cells,
// of the plan's cells; false when one of them lies outside what the
// prepared pass covers (in parts, the parts then agree).
bool Lay_out_blocks(ModelState& state, const AllocationPlan& plan, const SetRules& rules, int sets,
                    std::vector<int>& begin, int& fixed) {
  std::vector<int> open(sets, 0);
  const std::int32_t* region = state.region_map.data();
  const std::int32_t* cover = state.cover_map.data();
  fixed = 0;
  for (int cell = plan.first_cell; cell < plan.end_cell; ++cell) {
    int set = 0;
    const int kind = Open_cell_kind(state, rules, sets, region[cell], cover[cell], set);
    if (kind < 0) return false;
    open[set] += kind;
    if (kind == 0 && (region[cell] >= FIRST_ALLOCATABLE || Is_protected(region[cell]))) ++fixed;
  }
  begin.assign(sets + 1, 0);
  for (int e = 0; e < sets; ++e) begin[e + 1] = begin[e] + Whole_groups(open[e]);
  return true;
}

void Add_open_cell(ModelState& state, AllocationPlan& plan, const PresentRules& rules, int j, int f,
                   int cell) {
  plan.present[j] = static_cast<std::int8_t>(f);
  plan.open_cell[j] = cell;
  const std::int32_t age = state.age_map.data()[cell];
  for (int k = 0; k < plan.n_cover; ++k) {
    const float prob = Admits(rules.candidate[k], age, cell)
                           ? state.prob_map[plan.codes[k]].data()[cell]
                           : NOT_ADMITTED;
    plan.prob[k][j] = k == f ? NOT_ADMITTED : prob;
    if (k == f) plan.present_prob[j] = prob;
  }
}

void Add_fixed_cell(AllocationPlan& plan, int cell, int position, int counted_set) {
  plan.fixed_cell.push_back(cell);
  plan.fixed_choice.push_back(static_cast<std::int8_t>(position));
  if (position < 0) return;
  if (counted_set < 0 || counted_set >= plan.sets) {
    plan.counts_apply = false;
    return;
  }
  ++plan.fixed_count[counted_set][plan.codes[position]];
}

// A cell the pass leaves untouched counts with what its grids hold.
void Count_untouched_cell(ModelState& state, AllocationPlan& plan, int cell, int counted_set) {
  if (counted_set < 0 || counted_set >= plan.sets) {
    plan.counts_apply = false;
    return;
  }
  for (int k = 0; k < plan.n_cover; ++k) {
    const int c = plan.codes[k];
    if (state.alloc_map[c].data()[cell] != 0) ++plan.fixed_count[counted_set][c];
  }
}

// Fills the blocks in grid order; next[e] is the next free place of set e,
// and so, at the end, the end of its open cells.
void Sort_cells(ModelState& state, AllocationPlan& plan, const SetRules& rules,
                std::vector<int>& next) {
  const std::int32_t* region_map = state.region_map.data();
  const std::int32_t* cover_map = state.cover_map.data();
  const int n = plan.n_cover;
  for (int cell = plan.first_cell; cell < plan.end_cell; ++cell) {
    const int region = region_map[cell];
    const int cover = cover_map[cell];
    if (region >= FIRST_ALLOCATABLE) {
      const int set = Allocated_set(state, region);
      const PresentRules& present = rules[set * n + cover];
      if (present.keep) {
        Add_fixed_cell(plan, cell, cover, Counted_set(state, region));
      } else {
        const int j = next[set]++;
        Add_open_cell(state, plan, present, j, cover, cell);
        ++plan.present_count[set][cover];
      }
    } else if (Is_protected(region)) {
      Add_fixed_cell(plan, cell, cover >= 0 && cover < n ? cover : -1, Counted_set(state, region));
    } else if (region != NODATA) {
      Count_untouched_cell(state, plan, cell, Counted_set(state, region));
    }
  }
}

// Each block is padded to whole groups with cells that admit nothing (and
// so never change); before the first pass every open cell counts as
// changed. The blocks are cut into pieces for the threads.
void Pad_blocks(AllocationPlan& plan, const std::vector<int>& begin, const std::vector<int>& end) {
  plan.pieces.clear();
  for (int e = 0; e < plan.sets; ++e) {
    for (int j = begin[e]; j < begin[e + 1]; ++j) {
      const bool open = j < end[e];
      if (!open) {
        for (int k = 0; k < plan.n_cover; ++k) plan.prob[k][j] = NOT_ADMITTED;
        plan.present_prob[j] = NOT_ADMITTED;
        plan.present[j] = -1;
        plan.open_cell[j] = -1;
      }
      plan.choice[0][j] = plan.choice[1][j] = open ? NOT_YET_CHOSEN : NO_CHOICE;
    }
    for (int j = begin[e]; j < begin[e + 1]; j += OPEN_PIECE) {
      plan.pieces.push_back({j, std::min(j + OPEN_PIECE, begin[e + 1]), e});
    }
  }
  plan.changed_in_piece.assign(plan.pieces.size(), 0);
  plan.piece_counts.assign(plan.pieces.size() * MAX_COVER, 0);
}

void Prepare_bonus(ModelState& state, AllocationPlan& plan) {
  for (int k = 0; k < plan.n_cover; ++k) {
    const float stat = state.staticity[plan.codes[k]];
    plan.bonus[k] = stat < 1 ? stat : 0;
  }
}

bool Same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The areas of every whole group of cells up to every cell of the study
// area, as cell-by-cell sums; none in a large study area, whose areas are
// whole cells times the cell area.
void Prepare_areas(ModelState& state, AllocationPlan& plan) {
  const std::size_t groups =
      state.large ? 0 : static_cast<std::size_t>(state.nrows) * state.ncols / OPEN_GROUP + 1;
  if (Same_bits(plan.cellsize, state.cellsize) && plan.area_every_group.size() >= groups) return;
  plan.cellsize = state.cellsize;
  plan.area_every_group.resize(groups);
  float area = 0;
  for (std::size_t m = 0; m < groups; ++m) {
    plan.area_every_group[m] = area;
    for (int i = 0; i < OPEN_GROUP; ++i) area += state.cellsize;
  }
}

float Area_of_cells(const AllocationPlan& plan, int n) {
  float area = plan.area_every_group[n / OPEN_GROUP];
  for (int i = n % OPEN_GROUP; i > 0; --i) area += plan.cellsize;
  return area;
}

void Start_plan(ModelState& state, AllocationPlan& plan, int sets) {
  plan.n_cover = state.n_cover;
  plan.sets = sets;
  for (int k = 0; k < plan.n_cover; ++k) plan.codes[k] = state.cover_codes[k];
  plan.keep_all.assign(sets, 0);
  for (int e = 0; e < sets; ++e) plan.keep_all[e] = state.n_unchanged[e] == state.n_cover;
  plan.counts_apply = true;
  plan.fixed_cell.clear();
  plan.fixed_choice.clear();
  for (SetCounts* counts :
       {&plan.fixed_count, &plan.present_count, &plan.open_count, &plan.count}) {
    counts->Resize(sets);
  }
  Prepare_bonus(state, plan);
}

// The cells of this process's own rows.
void Take_cells(ModelState& state, AllocationPlan& plan) {
  plan.in_parts = Row_parts(state) != nullptr;
  const RowBlock rows = Own_grid_rows(state);
  plan.first_cell = rows.first * state.ncols;
  plan.end_cell = rows.end * state.ncols;
}

// Runs a step of the preparation on this part, then (in parts) agrees with
// the others whether it held on every part; when it ran out of memory on
// any part, every part does, as one process would (std::bad_alloc), so
// that no part waits for one that has ended.
template <class Step>
bool Holds_on_every_part(CellParts* parts, Step step) {
  if (parts == nullptr) return step();
  enum { FAILED, OUT_OF_MEMORY, OUTCOMES };
  int outcome[OUTCOMES] = {};
  try {
    outcome[FAILED] = step() ? 0 : 1;
  } catch (const std::bad_alloc&) {
    outcome[OUT_OF_MEMORY] = 1;
  }
  parts->Sum_counts(outcome, OUTCOMES);
  if (outcome[OUT_OF_MEMORY] != 0) throw std::bad_alloc();
  return outcome[FAILED] == 0;
}

// Whether the prepared pass covers the year's inputs, with the rules and
// the layout of the blocks when it does.
bool Covers_inputs(ModelState& state, const AllocationPlan& plan, SetRules& rules, int sets,
                   std::vector<int>& begin, int& fixed) {
  if (!Inputs_fit(state)) return false;
  Build_rules(state, rules, sets);
  return Lay_out_blocks(state, plan, rules, sets, begin, fixed);
}

// Fills the plan laid out in begin; false when it cannot count the cells
// of the demand comparison.
bool Sort_into_blocks(ModelState& state, AllocationPlan& plan, const SetRules& rules, int sets,
                      const std::vector<int>& begin, int fixed) {
  Start_plan(state, plan, sets);
  Size_open_cells(plan, begin[sets]);
  // Held to their size: the year's memory peaks during its passes.
  plan.fixed_cell.reserve(static_cast<std::size_t>(fixed));
  plan.fixed_choice.reserve(static_cast<std::size_t>(fixed));
  std::vector<int> end(begin.begin(), begin.end() - 1);
  Sort_cells(state, plan, rules, end);
  Pad_blocks(plan, begin, end);
  Prepare_areas(state, plan);
  plan.part_totals.assign(plan.in_parts ? plan.count.size() + PASS_FLAGS : 0, 0);
  return plan.counts_apply;
}

}  // namespace

// In parts, every part takes the prepared pass or none, and a part whose
// counts cannot all be added up makes every part measure its areas cell
// by cell, each over its own rows.
void Prepare_allocation(ModelState& state, AllocationPlan& plan) {
  plan.applies = false;
  plan.written = false;
  plan.counted_pass = -1;
  Take_cells(state, plan);
  CellParts* parts = Row_parts(state);
  const int sets = Iteration_sets(state);
  SetRules rules;
  std::vector<int> begin;
  int fixed = 0;
  if (!Holds_on_every_part(parts,
                           [&] { return Covers_inputs(state, plan, rules, sets, begin, fixed); }))
    return;
  if (!Holds_on_every_part(
          parts, [&] { return Sort_into_blocks(state, plan, rules, sets, begin, fixed); }))
    plan.counts_apply = false;
  plan.current = 0;
  plan.applies = true;
}

bool Areas_of_last_pass(const ModelState& state, double areas[][MAX_COVER]) {
  const AllocationPlan* plan = state.allocation_plan.get();
  if (plan == nullptr || !plan->applies || !plan->counts_apply ||
      plan->counted_pass != state.iteration || plan->last_pass != state.iteration ||
      plan->n_cover != state.n_cover || plan->sets != Iteration_sets(state) ||
      !Same_bits(plan->cellsize, state.cellsize)) {
    return false;
  }
  for (int e = 0; e < plan->sets; ++e) {
    for (int k = 0; k < plan->n_cover; ++k) {
      const int c = plan->codes[k];
      const int n = plan->count[e][c];
      areas[e][c] = state.large ? Area_of_whole_cells(state, n) : Area_of_cells(*plan, n);
    }
  }
  return true;
}

}  // namespace tervano
