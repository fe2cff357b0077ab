// One allocation pass: every allocatable cell goes to the admitted cover
// type with the highest total probability (suitability minus the type's
// iteration variable, plus the staticity bonus of the present type), unless
// a keep rule holds it in its present type. Protected cells keep their type.
#include <cstdint>
#include <limits>

#include "engine/engine.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

// The total of a candidate that may not take the cell; never chosen.
constexpr float IMPOSSIBLE = -3.0f;
// Region values from here upward are allocated by the full choice.
constexpr int FIRST_ALLOCATABLE = PROTECTED_LIMIT + 1;

constexpr std::int32_t ANY_AGE_LOW = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t ANY_AGE_HIGH = std::numeric_limits<std::int32_t>::max();

// One candidate type for cells of one present type in one iteration set.
// Everything here is fixed for the pass; only the cell's own grids vary.
struct Candidate {
  bool barred = false;          // conversion not allowed, or no new cells for a falling type
  bool add_staticity = false;   // staying in a type whose staticity is below 1
  const float* mask = nullptr;  // when set, admitted only where the mask is not 0
  std::int32_t min_age = ANY_AGE_LOW;
  std::int32_t max_age = ANY_AGE_HIGH;
  const float* prob = nullptr;
  double iter = 0;
  double staticity = 0;
};

struct PresentType {
  bool keep = false;  // the cell keeps this type outright (staticity 1, demand not falling)
  Candidate candidates[MAX_COVER];
};

struct PassRules {
  PresentType present[MAX_REGIONS][MAX_COVER];  // by iteration set, then present type
  std::int32_t* alloc[MAX_COVER];               // allocation grid of each position
};

// Applies one conversion matrix value to a candidate.
void Apply_conversion_value(int v, Candidate& cand) {
  if (v == 0) {
    cand.barred = true;
  } else if (v > 1 && v < 100) {
    cand.mask = state.grids[v].data();
  } else if (v > 100) {
    cand.min_age = v - 101;
  } else if (v < -100) {
    cand.max_age = static_cast<std::int32_t>(-static_cast<std::int64_t>(v) - 101);
  }
}

void Build_rules(PassRules& rules) {
  const int sets = Iteration_sets();
  for (int k = 0; k < state.n_cover; ++k) {
    rules.alloc[k] = state.alloc_map[state.cover_codes[k]].data();
  }
  for (int e = 0; e < sets; ++e) {
    for (int f = 0; f < state.n_cover; ++f) {
      PresentType& present = rules.present[e][f];
      for (int k = 0; k < state.n_cover; ++k) {
        const int c = state.cover_codes[k];
        const float stat = state.staticity[c];
        const int direction = state.demand_direction[e][c];
        Candidate& cand = present.candidates[k];
        cand.prob = state.prob_map[c].data();
        cand.iter = state.iter[e][c];
        cand.staticity = stat;
        cand.add_staticity = f == k && stat < 1;
        cand.barred = direction == -1 && f != k && stat == 1;
        Apply_conversion_value(state.allow[f][k], cand);
        if (direction > -1 && f == k && stat == 1) present.keep = true;
      }
    }
  }
}

bool Admitted(const Candidate& cand, int cell) {
  if (cand.barred) return false;
  if (cand.mask != nullptr && cand.mask[cell] == 0) return false;
  const std::int32_t age = state.age_map.data()[cell];
  return age >= cand.min_age && age <= cand.max_age;
}

float Total(const Candidate& cand, int cell) {
  const double prob = cand.prob[cell];
  if (cand.add_staticity) return static_cast<float>(prob - cand.iter + cand.staticity);
  return static_cast<float>(prob - cand.iter);
}

// The position with the highest total among the admitted candidates (the
// lowest position on a tie); -1 when none is admitted.
int Best_candidate(const PresentType& present, int cell) {
  float best = IMPOSSIBLE;
  int chosen = -1;
  for (int k = 0; k < state.n_cover; ++k) {
    const Candidate& cand = present.candidates[k];
    if (!Admitted(cand, cell)) continue;
    const float total = Total(cand, cell);
    if (total > best) {
      best = total;
      chosen = k;
    }
  }
  return chosen;
}

void Write_choice(const PassRules& rules, int cell, int position) {
  for (int k = 0; k < state.n_cover; ++k) rules.alloc[k][cell] = k == position ? 1 : 0;
}

void Allocate_cell(const PassRules& rules, int cell, int region) {
  const int f = state.cover_map.data()[cell];
  const int e = state.region_switch == 1 ? region : 0;
  const PresentType& present = rules.present[e][f];
  if (present.keep) {
    Write_choice(rules, cell, f);
    return;
  }
  const int chosen = Best_candidate(present, cell);
  if (chosen < 0) Fatal("\n too many constraints defined  \n");
  // In a year without any change of demand every cell keeps its type; the
  // test above still stops a cell that no rule could place.
  const bool year_unchanged = state.n_unchanged[e] == state.n_cover;
  Write_choice(rules, cell, year_unchanged ? f : chosen);
}

}  // namespace

void Allocate() {
  PassRules rules;
  Build_rules(rules);
  const std::int32_t* region = state.region_map.data();
  for (int row = 0; row < state.nrows; ++row) {
    for (int col = 0; col < state.ncols; ++col) {
      const int cell = row * MAX_COLS + col;
      const int value = region[cell];
      if (value >= FIRST_ALLOCATABLE) {
        Allocate_cell(rules, cell, value);
      } else if (value >= PROTECTED_BASE && value < PROTECTED_LIMIT) {
        Write_choice(rules, cell, state.cover_map.data()[cell]);
      }
    }
  }
}

}  // namespace tervano
