#include <cstdint>

#include "engine/engine.h"
#include "state/state.h"

namespace tervano {

// One draw per cell of the study area in row-major order, every cell alike,
// so a run with a given seed always gives the same ages. The held rows take
// their draws; the draws of the rows before and after them are passed over,
// so the generator ends where it ends when every row is held.
void Draw_initial_ages(ModelState& state) {
  const std::uint32_t ages = static_cast<std::uint32_t>(state.max_age) + 1;
  const HeldRows& held = state.held;
  const unsigned long long ncols = static_cast<unsigned long long>(state.ncols);
  state.random.discard(static_cast<unsigned long long>(held.first) * ncols);
  for (int r = 0; r < held.Count(); ++r)
    for (int c = 0; c < state.ncols; ++c)
      state.age_map[r][c] = static_cast<std::int32_t>(state.random() % ages);
  state.random.discard(static_cast<unsigned long long>(state.nrows - held.end) * ncols);
}

// A cell that kept the type it had at the start of the year grows older (up
// to the largest age an int holds); one that changed starts again at 0.
// Cells outside the regions carry no age. Over the own rows: the pass
// allocated no other.
void Advance_ages(ModelState& state) {
  for (int r = state.held.Own_first_local(); r < state.held.Own_end_local(); ++r) {
    for (int c = 0; c < state.ncols; ++c) {
      std::int32_t& age = state.age_map[r][c];
      if (state.region_map[r][c] <= PROTECTED_LIMIT) {
        age = NODATA;
        continue;
      }
      const int type = state.cover_map[r][c];
      const bool kept = type >= 0 && type < state.n_cover && state.alloc_map[type][r][c] == 1;
      if (!kept)
        age = 0;
      else if (age < INT32_MAX)
        ++age;
    }
  }
}

}  // namespace tervano
