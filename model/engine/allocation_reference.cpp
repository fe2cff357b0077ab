// The plain allocation pass, cell by cell and rule by rule: every
// allocatable cell goes to the admitted cover type with the highest total
// probability (suitability minus the type's iteration variable, plus the
// staticity bonus of the present type), unless a keep rule holds it in its
// present type. Protected cells keep their type. It is the reference that
// the prepared pass (allocation.cpp) is checked against, and the pass that
// runs wherever the prepared one does not apply.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/cell_parts.h"
#include "engine/conversion_rules.h"
#include "engine/engine.h"
#include "engine/own_rows.h"
#include "run/log.h"
#include "state/formatted.h"
#include "state/state.h"

namespace tervano {

namespace {

// One candidate type for cells of one present type in one iteration set.
// Everything here is fixed for the pass; only the cell's own grids vary.
struct Candidate {
  const float* prob = nullptr;
  double iter = 0;
  double bonus = 0;  // the staticity below 1 of the present type when staying, else 0
  CandidateRule rule;
};

struct PresentType {
  bool keep = false;  // the cell keeps this type outright (staticity 1, demand not falling)
  Candidate candidates[MAX_COVER];
};

// Everything a pass needs, gathered once so that the cell loop reads no
// field of the state (the allocation grids it writes could alias them).
struct PassRules {
  int n_cover = 0;
  bool by_region = false;
  std::vector<PresentType> present;       // [iteration set * n_cover + present type]
  bool year_unchanged[MAX_REGIONS] = {};  // no type's demand changes in the set
  const std::int32_t* cover = nullptr;
  const std::int32_t* age = nullptr;
  std::int32_t* alloc[MAX_COVER] = {};  // allocation grid of each position
};

void Build_rules(ModelState& state, PassRules& rules) {
  const int sets = Iteration_sets(state);
  rules.n_cover = state.n_cover;
  rules.by_region = state.region_switch == 1;
  rules.cover = state.cover_map.data();
  rules.age = state.age_map.data();
  for (int k = 0; k < state.n_cover; ++k) {
    rules.alloc[k] = state.alloc_map[state.cover_codes[k]].data();
  }
  rules.present.resize(static_cast<std::size_t>(sets) * state.n_cover);
  for (int e = 0; e < sets; ++e) {
    rules.year_unchanged[e] = state.n_unchanged[e] == state.n_cover;
    for (int f = 0; f < state.n_cover; ++f) {
      PresentType& present = rules.present[e * state.n_cover + f];
      present.keep = Keeps_present_type(state, e, f);
      for (int k = 0; k < state.n_cover; ++k) {
        const int c = state.cover_codes[k];
        const float stat = state.staticity[c];
        Candidate& cand = present.candidates[k];
        cand.prob = state.prob_map[c].data();
        cand.iter = state.iter[e][c];
        if (f == k && stat < 1) cand.bonus = stat;
        cand.rule = Candidate_rule(state, e, f, k);
      }
    }
  }
}

// The candidate's total, rounded once to single precision. Adding a bonus
// of 0 leaves the double difference as it is, so a candidate without bonus
// gets exactly single(prob - iter).
float Total(const Candidate& cand, int cell) {
  return static_cast<float>(static_cast<double>(cand.prob[cell]) - cand.iter + cand.bonus);
}

// The position with the highest total among the admitted candidates (the
// lowest position on a tie); -1 when none is admitted.
int Best_candidate(const PassRules& rules, const PresentType& present, int cell) {
  float best = IMPOSSIBLE;
  int chosen = -1;
  for (int k = 0; k < rules.n_cover; ++k) {
    const Candidate& cand = present.candidates[k];
    if (!Admits(cand.rule, rules.age[cell], cell)) continue;
    const float total = Total(cand, cell);
    if (total > best) {
      best = total;
      chosen = k;
    }
  }
  return chosen;
}

// A cell no candidate takes: the rules admit none ("too many
// constraints"), or an admitted one has a probability that is no
// probability (not a number, or below the impossible mark: huge
// neighbourhood weights give such), which the message names with the
// cell's row and column in the study area.
PartFault Unplaceable_cell(const ModelState& state, const PassRules& rules,
                           const PresentType& present, int cell) {
  const long long place = Study_cell(state, cell);
  for (int k = 0; k < rules.n_cover; ++k) {
    const Candidate& cand = present.candidates[k];
    const float prob = cand.prob[cell];
    if (!Admits(cand.rule, rules.age[cell], cell) || (prob >= IMPOSSIBLE && !std::isinf(prob)))
      continue;
    return {place,
            Formatted("\n ERROR: the probability of land use %d at row %lld, column %lld is %g%s "
                      "-- Exit\n",
                      state.cover_codes[k], place / state.ncols, place % state.ncols,
                      static_cast<double>(prob),
                      state.neigh_switch > 0 ? ": check the weights in neighmat.txt" : "")};
  }
  return {place, "\n too many constraints defined  \n"};
}

void Write_choice(const PassRules& rules, int cell, int position) {
  for (int k = 0; k < rules.n_cover; ++k) rules.alloc[k][cell] = k == position ? 1 : 0;
}

int Iteration_set(const PassRules& rules, int region) { return rules.by_region ? region : 0; }

const PresentType& Present_type(const PassRules& rules, int cell, int region) {
  return rules.present[Iteration_set(rules, region) * rules.n_cover + rules.cover[cell]];
}

// False when no candidate takes the cell.
bool Allocate_cell(const PassRules& rules, int cell, int region) {
  const int f = rules.cover[cell];
  const int e = Iteration_set(rules, region);
  const PresentType& present = Present_type(rules, cell, region);
  if (present.keep) {
    Write_choice(rules, cell, f);
    return true;
  }
  const int chosen = Best_candidate(rules, present, cell);
  if (chosen < 0) return false;
  // In a year without any change of demand every cell keeps its type; the
  // test above still stops a cell that no rule could place.
  Write_choice(rules, cell, rules.year_unchanged[e] ? f : chosen);
  return true;
}

// The own rows, up to the first cell that no candidate takes, whose fault
// it gives.
PartFault Allocate_own_rows(const ModelState& state, const PassRules& rules) {
  const std::int32_t* region = state.region_map.data();
  const RowBlock rows = Own_grid_rows(state);
  const int ncols = state.ncols;
  for (int row = rows.first; row < rows.end; ++row) {
    for (int col = 0; col < ncols; ++col) {
      const int cell = row * ncols + col;
      const int value = region[cell];
      if (value >= FIRST_ALLOCATABLE) {
        if (!Allocate_cell(rules, cell, value)) {
          return Unplaceable_cell(state, rules, Present_type(rules, cell, value), cell);
        }
      } else if (Is_protected(value)) {
        Write_choice(rules, cell, rules.cover[cell]);
      }
    }
  }
  return {};
}

}  // namespace

// Each part stops at its own first cell that no candidate takes; the run
// ends with the one that one process meets first, on every part alike.
void Allocate_reference(ModelState& state, RunLog& log) {
  PassRules rules;
  Build_rules(state, rules);
  const PartFault fault = First_fault(Row_parts(state), Allocate_own_rows(state, rules));
  if (fault.found()) Fatal(log, "%s", fault.message.c_str());
}

}  // namespace tervano
