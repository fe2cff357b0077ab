// What the conversion matrix, the staticities and the demand directions say
// of a candidate type for the cells of one present type, shared by the plain
// and the prepared allocation pass. Only a cell's age and its value in a
// mask grid remain to be tested per cell.
#pragma once

#include <cstdint>
#include <limits>

#include "state/state.h"

namespace tervano {

// The total of a candidate that may not take the cell; never chosen.
inline constexpr float IMPOSSIBLE = -3.0f;

struct CandidateRule {
  bool barred = false;  // conversion not allowed, or no new cells for a falling type
  // Admitted only at ages within [min_age, max_age].
  std::int32_t min_age = std::numeric_limits<std::int32_t>::min();
  std::int32_t max_age = std::numeric_limits<std::int32_t>::max();
  const float* mask = nullptr;  // when set, admitted only where the mask is not 0
};

// The rule for candidate position k in cells of present type f, iteration
// set e.
inline CandidateRule Candidate_rule(ModelState& state, int e, int f, int k) {
  CandidateRule rule;
  const int v = state.allow[f][k];
  if (v == 0) {
    rule.barred = true;
  } else if (v > 1 && v < 100) {
    rule.mask = state.grids[v].data();
  } else if (v > 100) {
    rule.min_age = v - 101;
  } else if (v < -100) {
    rule.max_age = static_cast<std::int32_t>(-static_cast<std::int64_t>(v) - 101);
  }
  // A falling type with staticity 1 takes no new cells.
  const int c = state.cover_codes[k];
  if (state.demand_direction[e][c] == -1 && f != k && state.staticity[c] == 1) rule.barred = true;
  return rule;
}

// Cells of present type f keep it outright: staticity 1 and a demand that
// does not fall.
inline bool Keeps_present_type(ModelState& state, int e, int f) {
  const int c = state.cover_codes[f];
  return state.demand_direction[e][c] > -1 && state.staticity[c] == 1;
}

inline bool Admits(const CandidateRule& rule, std::int32_t age, int cell) {
  return !rule.barred && age >= rule.min_age && age <= rule.max_age &&
         (rule.mask == nullptr || rule.mask[cell] != 0);
}

}  // namespace tervano
