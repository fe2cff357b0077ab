// Read_cover: the land-cover map with which every simulated year begins, and
// the share of each cover type in it.
#include <string>

#include "input/input.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

// Cells per cover type number, and the cells that hold any type number.
struct CoverCounts {
  float of_type[MAX_COVER] = {};
  float total = 0;
};

// Loads the map into cover_map; values that are no type number (no data
// among them) are stored but counted nowhere.
CoverCounts Load_cover_map(ModelState& state, TokenReader& in) {
  Read_grid(state, in, state.cover_map);
  CoverCounts counts;
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) {
      const int value = state.cover_map[r][c];
      if (value >= 0 && value < state.n_cover) {
        counts.of_type[value] += 1.0f;
        counts.total += 1.0f;
      }
    }
  return counts;
}

// The log shows each share before a zero share becomes 9, the value the
// neighbourhood enrichment divides by. Without any counted cell the share is
// undefined: it is logged as 0 and becomes 9 as well.
void Set_fractions(ModelState& state, RunLog& log, const CoverCounts& counts) {
  Log(log, "\n");
  for (int t = 0; t < state.n_cover; ++t) {
    const float share = counts.total > 0 ? counts.of_type[t] / counts.total : 0.0f;
    state.fraction[t] = share;
    Log(log, "fraction occupied by land use type %d: %f\n", t, share);
    if (share == 0) state.fraction[t] = 9;
  }
}

}  // namespace

void Read_cover(RunContext& run) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  const std::string name = "cov_all." + std::to_string(state.year - 1);
  // The initial map is the study area's; every later one the run wrote.
  TokenReader in(log, state.year > 1 ? run.folders.output : run.folders.study);
  if (!Open_grid_file(run, in, name)) Fatal(log, "\n %s not found \n", name.c_str());
  Set_fractions(state, log, Load_cover_map(state, in));
}

}  // namespace tervano
