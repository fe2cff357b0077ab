#include <cstdio>
#include <cstring>

#include "host/run_events.h"
#include "output/grid_writer.h"
#include "output/output.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

// The maps of one call of Write_maps: the run that writes them, and the
// files written so far.
struct MapWriting {
  RunContext& run;
  MapsReport written;
};

// A map that cannot be written ends the run, naming the file and the
// system's reason.
[[noreturn]] void Fail(RunLog& log, const char* name, int error) {
  Fatal(log, "\n not able to write file %s: %s\n", name, std::strerror(error));
}

// The map file being written in the output folder; a map that cannot be
// written completely (a full disk, say) ends the run, and the file of the
// name stays as it was.
class MapFile {
 public:
  MapFile(MapWriting& writing, const char* name) : writing_(writing), name_(name) {
    const ModelState& state = writing.run.state;
    if (!writer_.Open(writing.run.folders.Output(name)))
      Fail(writing.run.log, name_, writer_.Error());
    if (state.output_switch > 0)
      writer_.Put_text(
          Format_grid_header({state.ncols, state.nrows, state.xll, state.yll, state.gridsize}));
  }

  void Put_int(int value) { writer_.Put_int(value); }
  void Put_real(int width, int precision, float value) {
    writer_.Put_real(width, precision, value);
  }
  void Close() {
    if (!writer_.Close()) Fail(writing_.run.log, name_, writer_.Error());
    writing_.written.files.emplace_back(name_);
  }

 private:
  MapWriting& writing_;
  const char* name_;
  GridWriter writer_;
};

// Exactly one value per cell: the allocated cover code, or -9999 for a
// no-data cell and for a cell that holds no allocated type.
int Cover_value(const ModelState& state, int r, int c) {
  if (state.region_map[r][c] != NODATA) {
    for (int k = 0; k < state.n_cover; ++k) {
      const int code = state.cover_codes[k];
      if (state.alloc_map[code][r][c] == 1) return code;
    }
  }
  return NODATA;
}

void Write_cover_map(MapWriting& writing) {
  const ModelState& state = writing.run.state;
  char name[32];
  (void)std::snprintf(name, sizeof name, "cov_all.%d", state.year);
  MapFile map(writing, name);
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) map.Put_int(Cover_value(state, r, c));
  map.Close();
}

void Write_real_map(MapWriting& writing, const char* name, const RealGrid& grid, int width,
                    int precision) {
  const ModelState& state = writing.run.state;
  MapFile map(writing, name);
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) map.Put_real(width, precision, grid[r][c]);
  map.Close();
}

void Write_probability_maps(MapWriting& writing) {
  const ModelState& state = writing.run.state;
  for (int k = 0; k < state.n_cover; ++k) {
    const int code = state.cover_codes[k];
    char name[32];
    (void)std::snprintf(name, sizeof name, "prob1_%d.%d", code, state.year);
    Write_real_map(writing, name, state.prob_map[code], 11, 6);
  }
}

void Write_age_map(MapWriting& writing) {
  const ModelState& state = writing.run.state;
  char name[32];
  (void)std::snprintf(name, sizeof name, "age.%d", state.year);
  MapFile map(writing, name);
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) map.Put_int(state.age_map[r][c]);
  map.Close();
}

// The neighbourhood grid of position k; the file carries the cover code and
// the index of the map it was computed from.
void Write_influence_maps(MapWriting& writing) {
  const ModelState& state = writing.run.state;
  for (int k = 0; k < state.n_cover; ++k) {
    char name[32];
    (void)std::snprintf(name, sizeof name, "infl_%d.%d", state.cover_codes[k], state.year - 1);
    Write_real_map(writing, name, state.grids[Neighbourhood_slot(state, k)], 6, 2);
  }
}

}  // namespace

void Write_maps(RunContext& run) {
  const ModelState& state = run.state;
  Console(run.events, "\r  ...writing files");
  MapWriting writing{run, {state.year, {}}};
  if (state.prob_only == 0) Write_cover_map(writing);
  if (state.prob_only == 1) Write_probability_maps(writing);
  Write_age_map(writing);
  if (state.neigh_switch > 1) Write_influence_maps(writing);
  run.events.Maps_written(writing.written);
}

}  // namespace tervano
