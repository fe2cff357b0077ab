#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "engine/parallel.h"
#include "host/run_events.h"
#include "output/grid_writer.h"
#include "output/output.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

// The cells of a band of rows that one thread formats at a time.
constexpr long BAND_CELLS = 1 << 16;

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

  // Every cell of the study area, row after row, by put(out, row, column)
  // into the file's writer or a band's text (both put a value alike). A
  // large map is formatted in bands of rows on the run's threads, a round
  // of one band a thread at a time, each round's bands put into the file in
  // order: the same bytes as on one thread, with little text held back.
  template <class Put>
  void Put_cells(Put put) {
    ModelState& state = writing_.run.state;
    const int nrows = state.nrows, ncols = state.ncols;
    const int threads =
        Threads_for(state.threads, static_cast<long>(nrows) * ncols / MIN_CELLS_PER_THREAD);
    if (threads <= 1) {
      for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) put(writer_, r, c);
      return;
    }
    const int band_rows = std::max(1L, BAND_CELLS / ncols);
    std::vector<GridText> bands(static_cast<std::size_t>(threads));
    // A band's text grows as it is formatted: a shortage there is thrown on
    // this thread, as on one thread, for a helper's piece must not throw.
    std::vector<std::exception_ptr> thrown(bands.size());
    for (int first = 0; first < nrows; first += threads * band_rows) {
      Parallel_for(state, threads, threads, [&](long b) {
        try {
          GridText& band = bands[b];
          band.Clear();
          const long begin = first + b * band_rows;
          const long end = std::min<long>(nrows, begin + band_rows);
          for (long r = begin; r < end; ++r)
            for (int c = 0; c < ncols; ++c) put(band, static_cast<int>(r), c);
        } catch (...) {
          thrown[b] = std::current_exception();
        }
      });
      for (const std::exception_ptr& failure : thrown)
        if (failure) std::rethrow_exception(failure);
      for (const GridText& band : bands) writer_.Put_band(band);
    }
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
  map.Put_cells([&](auto& out, int r, int c) { out.Put_int(Cover_value(state, r, c)); });
  map.Close();
}

void Write_real_map(MapWriting& writing, const char* name, const RealGrid& grid, int width,
                    int precision) {
  MapFile map(writing, name);
  map.Put_cells([&](auto& out, int r, int c) { out.Put_real(width, precision, grid[r][c]); });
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
  map.Put_cells([&](auto& out, int r, int c) { out.Put_int(state.age_map[r][c]); });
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
