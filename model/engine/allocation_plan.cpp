// Prepare_allocation: sorts the year's cells for the prepared pass. A cell
// whose allocation cannot change within the year (protected, or kept by
// staticity 1 while its type's demand does not fall) is fixed; every other
// allocatable cell is open and keeps, per candidate, its probability where
// the conversion matrix, the masks, the ages and the demand directions admit
// the candidate and NaN where they do not.
#include "engine/allocation_plan.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/conversion_rules.h"
#include "state/state.h"

namespace tervano {

namespace {

static_assert(MAX_REGIONS == 1, "the prepared pass handles one iteration set");

constexpr float NOT_ADMITTED = std::numeric_limits<float>::quiet_NaN();

struct PresentRules {
  bool keep = false;
  CandidateRule candidate[MAX_COVER];
};

bool Codes_fit() {
  if (state.n_cover < 1 || state.n_cover > MAX_COVER) return false;
  bool seen[MAX_COVER] = {};
  for (int k = 0; k < state.n_cover; ++k) {
    const int c = state.cover_codes[k];
    if (c < 0 || c >= MAX_COVER || seen[c]) return false;
    seen[c] = true;
  }
  return true;
}

// The layout the prepared pass covers; outside it the plain pass runs.
bool Inputs_fit() {
  if (!Codes_fit()) return false;
  if (state.nrows < 0 || state.nrows > MAX_ROWS || state.ncols < 0 || state.ncols > MAX_COLS)
    return false;
  if (Iteration_sets() != 1) return false;
  for (int f = 0; f < state.n_cover; ++f) {
    for (int k = 0; k < state.n_cover; ++k) {
      const int v = state.allow[f][k];
      if (v > 1 && v < 100 && v >= MAX_SLOTS) return false;
    }
  }
  return true;
}

void Build_rules(PresentRules rules[MAX_COVER]) {
  for (int f = 0; f < state.n_cover; ++f) {
    rules[f].keep = Keeps_present_type(0, f);
    for (int k = 0; k < state.n_cover; ++k) rules[f].candidate[k] = Candidate_rule(0, f, k);
  }
}

// The iteration set a counted cell belongs to, as the demand comparison
// takes it.
int Counted_set(int region) { return state.region_switch == 1 ? Region_of(region) : 0; }

void Size_open_cells(AllocationPlan& plan, int cells) {
  for (int k = 0; k < MAX_COVER; ++k) plan.prob[k].Resize(cells);
  plan.present_prob.Resize(cells);
  plan.present.Resize(cells);
  plan.open_cell.Resize(cells);
  plan.choice[0].Resize(cells);
  plan.choice[1].Resize(cells);
  plan.changed.Resize(cells);
}

// Open cells are padded to whole groups with cells that admit nothing (and
// so never change). Before the first pass every open cell counts as changed.
void Pad_open_cells(AllocationPlan& plan) {
  const int padded = (plan.n_open + OPEN_GROUP - 1) / OPEN_GROUP * OPEN_GROUP;
  for (int j = plan.n_open; j < padded; ++j) {
    for (int k = 0; k < plan.n_cover; ++k) plan.prob[k][j] = NOT_ADMITTED;
    plan.present_prob[j] = NOT_ADMITTED;
    plan.present[j] = -1;
  }
  for (int j = 0; j < padded; ++j) {
    plan.choice[0][j] = plan.choice[1][j] = j < plan.n_open ? NOT_YET_CHOSEN : NO_CHOICE;
  }
}

void Add_open_cell(AllocationPlan& plan, const PresentRules& rules, int f, int cell) {
  const int j = plan.n_open++;
  plan.present[j] = static_cast<std::int8_t>(f);
  plan.open_cell[j] = cell;
  for (int k = 0; k < plan.n_cover; ++k) {
    const float prob = Admits(rules.candidate[k], state.age_map.data()[cell], cell)
                           ? state.prob_map[plan.codes[k]].data()[cell]
                           : NOT_ADMITTED;
    plan.prob[k][j] = k == f ? NOT_ADMITTED : prob;
    if (k == f) plan.present_prob[j] = prob;
  }
  ++plan.present_count[f];
}

void Add_fixed_cell(AllocationPlan& plan, int cell, int position) {
  plan.fixed_cell.push_back(cell);
  plan.fixed_choice.push_back(static_cast<std::int8_t>(position));
  if (position >= 0) ++plan.fixed_count[plan.codes[position]];
}

// A cell the pass leaves untouched counts with what its grids hold.
void Count_untouched_cell(AllocationPlan& plan, int cell) {
  for (int k = 0; k < plan.n_cover; ++k) {
    const int c = plan.codes[k];
    if (state.alloc_map[c].data()[cell] != 0) ++plan.fixed_count[c];
  }
}

// Sorts one cell; false when it lies outside what the prepared pass covers.
bool Sort_cell(AllocationPlan& plan, const PresentRules rules[MAX_COVER], int cell) {
  const int region = state.region_map.data()[cell];
  const int cover = state.cover_map.data()[cell];
  const bool counted = region != NODATA;
  if (counted && Counted_set(region) != 0) plan.counts_apply = false;
  if (region >= FIRST_ALLOCATABLE) {
    const int set = state.region_switch == 1 ? region : 0;
    if (set != 0 || cover < 0 || cover >= plan.n_cover) return false;
    if (rules[cover].keep) {
      Add_fixed_cell(plan, cell, cover);
    } else {
      Add_open_cell(plan, rules[cover], cover, cell);
    }
  } else if (Is_protected(region)) {
    Add_fixed_cell(plan, cell, cover >= 0 && cover < plan.n_cover ? cover : -1);
  } else if (counted) {
    Count_untouched_cell(plan, cell);
  }
  return true;
}

void Prepare_bonus(AllocationPlan& plan) {
  for (int k = 0; k < plan.n_cover; ++k) {
    const float stat = state.staticity[plan.codes[k]];
    plan.bonus[k] = stat < 1 ? stat : 0;
  }
}

bool Same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The areas of 0 to every cell of the grid, as cell-by-cell sums.
void Prepare_areas(AllocationPlan& plan) {
  const std::size_t cells = static_cast<std::size_t>(state.nrows) * state.ncols;
  if (Same_bits(plan.cellsize, state.cellsize) && plan.area_of_cells.size() > cells) return;
  plan.cellsize = state.cellsize;
  plan.area_of_cells.resize(cells + 1);
  float area = 0;
  plan.area_of_cells[0] = area;
  for (std::size_t n = 1; n <= cells; ++n) {
    area += state.cellsize;
    plan.area_of_cells[n] = area;
  }
}

}  // namespace

void Prepare_allocation(AllocationPlan& plan) {
  plan.applies = false;
  plan.written = false;
  plan.counted_pass = -1;
  if (!Inputs_fit()) return;

  plan.n_cover = state.n_cover;
  for (int k = 0; k < plan.n_cover; ++k) plan.codes[k] = state.cover_codes[k];
  plan.keep_all = state.n_unchanged[0] == state.n_cover;
  plan.counts_apply = true;
  plan.n_open = 0;
  plan.fixed_cell.clear();
  plan.fixed_choice.clear();
  for (int c = 0; c < MAX_COVER; ++c) plan.fixed_count[c] = plan.present_count[c] = 0;
  Prepare_bonus(plan);

  PresentRules rules[MAX_COVER];
  Build_rules(rules);
  const int most_open = (state.nrows * state.ncols + OPEN_GROUP - 1) / OPEN_GROUP * OPEN_GROUP;
  Size_open_cells(plan, most_open);
  for (int row = 0; row < state.nrows; ++row) {
    for (int col = 0; col < state.ncols; ++col) {
      if (!Sort_cell(plan, rules, row * MAX_COLS + col)) return;
    }
  }
  Pad_open_cells(plan);
  Prepare_areas(plan);
  plan.current = 0;
  plan.applies = true;
}

bool Areas_of_last_pass(float areas[MAX_COVER]) {
  const AllocationPlan* plan = state.allocation_plan.get();
  if (plan == nullptr || !plan->applies || !plan->counts_apply ||
      plan->counted_pass != state.iteration || plan->last_pass != state.iteration ||
      plan->n_cover != state.n_cover || !Same_bits(plan->cellsize, state.cellsize)) {
    return false;
  }
  for (int k = 0; k < plan->n_cover; ++k) {
    const int c = plan->codes[k];
    areas[c] = plan->area_of_cells[plan->count[c]];
  }
  return true;
}

}  // namespace tervano
