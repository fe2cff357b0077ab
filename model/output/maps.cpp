#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cell_parts.h"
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

// The message that ends the run when a map cannot be written: the file and
// the system's reason.
std::string Failure_of(const char* name, int error) {
  return std::string("\n not able to write file ") + name + ": " + std::strerror(error) + "\n";
}

[[noreturn]] void Fail(RunLog& log, const std::string& failure) {
  Fatal(log, "%s", failure.c_str());
}

// The grid rows [first, end), cell after cell by put(text, row, column),
// formatted in bands of rows on `threads` threads, a round of one band a
// thread at a time, each round's bands given to take in order: the same
// text as on one thread, with little of it held back.
template <class Put, class Take>
void Format_in_bands(ModelState& state, int first, int end, int threads, Put put, Take take) {
  const int ncols = state.ncols;
  const int band_rows = static_cast<int>(std::max(1L, BAND_CELLS / std::max(1, ncols)));
  std::vector<GridText> bands(static_cast<std::size_t>(threads));
  // A band's text grows as it is formatted: a shortage there is thrown on
  // this thread, as on one thread, for a helper's piece must not throw.
  std::vector<std::exception_ptr> thrown(bands.size());
  for (long round = first; round < end; round += static_cast<long>(threads) * band_rows) {
    Parallel_for(state, threads, threads, [&](long b) {
      try {
        GridText& band = bands[b];
        band.Clear();
        const long begin = round + b * band_rows;
        const long band_end = std::min<long>(end, begin + band_rows);
        for (long r = begin; r < band_end; ++r)
          for (int c = 0; c < ncols; ++c) put(band, static_cast<int>(r), c);
      } catch (...) {
        thrown[b] = std::current_exception();
      }
    });
    for (const std::exception_ptr& failure : thrown)
      if (failure) std::rethrow_exception(failure);
    for (const GridText& band : bands) take(band);
  }
}

// The threads that format rows [first, end) of a map.
int Threads_for_rows(const ModelState& state, int first, int end) {
  return Threads_for(state.threads,
                     static_cast<long>(end - first) * state.ncols / MIN_CELLS_PER_THREAD);
}

// The map file being written in the output folder, with its header; a map
// that cannot be written completely (a full disk, say) fails, and the file
// of the name stays as it was.
class MapFile {
 public:
  MapFile(MapWriting& writing, const char* name) : writing_(writing), name_(name) {
    const ModelState& state = writing.run.state;
    if (!writer_.Open(writing.run.folders.Output(name))) {
      failure_ = Failure_of(name_, writer_.Error());
      return;
    }
    if (state.output_switch > 0)
      writer_.Put_text(
          Format_grid_header({state.ncols, state.nrows, state.xll, state.yll, state.gridsize}));
  }

  // Empty while the file can be written, else the message that ends the
  // run.
  const std::string& Failure() const { return failure_; }

  // Every cell of grid rows [first, end), row after row, by put(out, row,
  // column) into the file's writer or a band's text (both put a value
  // alike). Many cells are formatted in bands on the run's threads.
  template <class Put>
  void Put_rows(int first, int end, Put put) {
    ModelState& state = writing_.run.state;
    const int ncols = state.ncols;
    const int threads = Threads_for_rows(state, first, end);
    if (threads <= 1) {
      for (int r = first; r < end; ++r)
        for (int c = 0; c < ncols; ++c) put(writer_, r, c);
      return;
    }
    Format_in_bands(state, first, end, threads, put,
                    [&](const GridText& band) { writer_.Put_band(band); });
  }
  // Text formatted elsewhere (another part's rows).
  void Put_text(std::string_view text) { writer_.Put_text(text); }
  // As a band whose formatting failed: the file fails.
  void Put_failed_band() { writer_.Put_failed_band(); }

  // Puts the file in place; false (and Failure() says why) when it could
  // not be written completely.
  bool Close() {
    if (!failure_.empty()) return false;
    if (!writer_.Close()) {
      failure_ = Failure_of(name_, writer_.Error());
      return false;
    }
    writing_.written.files.emplace_back(name_);
    return true;
  }

 private:
  MapWriting& writing_;
  const char* name_;
  GridWriter writer_;
  std::string failure_;
};

// The map of one process: every row into the file.
template <class Put>
void Write_whole_map(MapWriting& writing, const char* name, Put put) {
  RunContext& run = writing.run;
  MapFile map(writing, name);
  if (!map.Failure().empty()) Fail(run.log, map.Failure());
  map.Put_rows(0, run.state.nrows, put);
  if (!map.Close()) Fail(run.log, map.Failure());
}

// The first part's share of a map in parts: the file, its header, its own
// rows, then every other part's rows in part order. Every part's text is
// taken, also after a failure, for no part may be left sending. Empty, or
// the failure that ends the run.
template <class Put>
std::string Write_first_part(MapWriting& writing, const char* name, CellParts& parts, Put put) {
  const HeldRows& held = writing.run.state.held;
  MapFile map(writing, name);
  if (map.Failure().empty()) map.Put_rows(held.Own_first_local(), held.Own_end_local(), put);
  std::string piece;
  for (int from = 1; from < parts.Parts(); ++from)
    for (parts.Receive_text(from, piece); !piece.empty(); parts.Receive_text(from, piece))
      if (map.Failure().empty()) map.Put_text(piece);
  int failed_bands = 0;
  parts.Sum_counts(&failed_bands, 1);
  if (failed_bands > 0) map.Put_failed_band();
  map.Close();
  return map.Failure();
}

// Another part's share: the text of its own rows, band by band, to the
// first part, then an empty piece; whether a band failed, to the sum. The
// bands go out without waiting, so this part formats while the first part
// writes the rows before its own.
template <class Put>
void Send_own_rows(ModelState& state, CellParts& parts, Put put) {
  const HeldRows& held = state.held;
  const int first = held.Own_first_local(), end = held.Own_end_local();
  int failed_bands = 0;
  Format_in_bands(state, first, end, Threads_for_rows(state, first, end), put,
                  [&](const GridText& band) {
                    if (band.failed()) failed_bands = 1;
                    if (!band.text().empty()) parts.Send_text(std::string(band.text()));
                  });
  parts.Send_text("");
  parts.Finish_sending();
  parts.Sum_counts(&failed_bands, 1);
}

// A map in parts: the first part writes it whole, and every part ends
// alike when it could not.
template <class Put>
void Write_map_in_parts(MapWriting& writing, const char* name, CellParts& parts, Put put) {
  RunContext& run = writing.run;
  std::string failure;
  if (parts.Part() == 0)
    failure = Write_first_part(writing, name, parts, put);
  else
    Send_own_rows(run.state, parts, put);
  parts.Share_text(failure, 0);
  if (!failure.empty()) Fail(run.log, failure);
  // Every part tells of the run's files alike: the first part wrote them.
  if (parts.Part() != 0) writing.written.files.emplace_back(name);
}

// One map, by put(out, row, column) for the cells of the grids' rows.
template <class Put>
void Write_map(MapWriting& writing, const char* name, Put put) {
  CellParts* parts = Row_parts(writing.run.state);
  if (parts == nullptr)
    Write_whole_map(writing, name, put);
  else
    Write_map_in_parts(writing, name, *parts, put);
}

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
  Write_map(writing, name, [&](auto& out, int r, int c) { out.Put_int(Cover_value(state, r, c)); });
}

void Write_real_map(MapWriting& writing, const char* name, const RealGrid& grid, int width,
                    int precision) {
  Write_map(writing, name,
            [&](auto& out, int r, int c) { out.Put_real(width, precision, grid[r][c]); });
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
  Write_map(writing, name, [&](auto& out, int r, int c) { out.Put_int(state.age_map[r][c]); });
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
