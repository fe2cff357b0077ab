// Read_cover: the land-cover map with which every simulated year begins, and
// the share of each cover type in it.
#include <string>

#include "engine/cell_parts.h"
#include "input/input.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/counted_sum.h"
#include "state/state.h"

namespace tervano {

namespace {

// Cells per cover type number, and the cells that hold any type number:
// counted as integers (added up over the parts of a run in parts), taken
// as the floats one process's count by 1.0f per cell gives.
struct CoverCounts {
  float of_type[MAX_COVER] = {};
  float total = 0;
};

// Values that are no type number (no data among them) are counted
// nowhere. The own rows are counted.
CoverCounts Count_cover_types(ModelState& state) {
  long long cells[MAX_COVER + 1] = {};  // by type, then the total
  const int types = state.n_cover;
  for (int r = state.held.Own_first_local(); r < state.held.Own_end_local(); ++r)
    for (int c = 0; c < state.ncols; ++c) {
      const int value = state.cover_map[r][c];
      if (value >= 0 && value < types) ++cells[value];
    }
  for (int t = 0; t < types; ++t) cells[types] += cells[t];
  if (CellParts* parts = Row_parts(state)) parts->Sum_counts(cells, types + 1);
  CoverCounts counts;
  for (int t = 0; t < types; ++t) counts.of_type[t] = Ones_added(cells[t]);
  counts.total = Ones_added(cells[types]);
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

// The folder of the map a year starts from: the study area's initial map,
// then the one the run wrote the year before: in its output folder, or
// with its rows split over parts in the first part's, which alone writes
// the maps.
const std::string& Cover_folder(const RunContext& run) {
  if (run.state.year <= 1) return run.folders.study;
  return Row_parts(run.state) != nullptr ? run.folders.maps : run.folders.output;
}

}  // namespace

void Read_cover(RunContext& run) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  const std::string name = "cov_all." + std::to_string(state.year - 1);
  TokenReader in(log, Cover_folder(run));
  if (!Open_grid_file(run, in, name)) Fatal(log, "\n %s not found \n", name.c_str());
  // Values that are no type number (no data among them) are stored too.
  Read_grid(state, in, state.cover_map);
  Set_cover_shares(run);
}

void Set_cover_shares(RunContext& run) {
  Set_fractions(run.state, run.log, Count_cover_types(run.state));
}

}  // namespace tervano
