// The yearly work around the passes: the neighbourhood grids of a year, the
// reading of a full-size grid file and of a large one on 1, 2 and 4
// threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "engine/engine.h"
#include "input/tokens.h"
#include "state/state.h"
#include "study_area.h"

namespace tervano::bench {
namespace {

// A "neighmat.txt" of five 5 x 5 windows, all alike (shared) or each its own.
void Write_neighmat(bool shared) {
  std::FILE* file = std::fopen("neighmat.txt", "w");
  std::fprintf(file, "0 0.3 0.3 0.2 0.2\n");
  for (int t = 0; t < 5; ++t) {
    std::fprintf(file, "2\n");
    for (int i = 0; i < 25; ++i) std::fprintf(file, "%g ", shared ? 1.0 : 0.1 * (i % (t + 2)));
    std::fprintf(file, "\n");
  }
  std::fclose(file);
}

// range(0): 0 the synthetic 108 x 128 study area with shared windows, 1 the
// same with five different windows, 2 the bundled example's first year.
void BM_CalcNeigh(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  ModelState& state = run.state;
  if (st.range(0) == 2) {
    if (!Set_up_example_first_year(run, dir.path())) {
      st.SkipWithError("example not found");
      return;
    }
  } else {
    Set_up_study_area(run, CLASSIC_CAPACITIES.rows, CLASSIC_CAPACITIES.cols);
    // The neighbourhood grids' slots, which the study area has without the
    // neighbourhood functions.
    state.neigh_switch = 1;
    state.grids.resize(Slots_in_use(state));
    for (RealGrid& grid : state.grids)
      if (!grid.allocated()) grid.allocate(state.nrows, state.ncols);
    for (int t = 0; t < 5; ++t) state.fraction[t] = 0.2f;
    Write_neighmat(st.range(0) == 0);
  }
  for (auto _ : st) {
    Calc_neigh(run);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CalcNeigh)->ArgName("area")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A 108 x 128 grid file with its header: range(0) 0 reals with three
// decimals, 1 integer codes.
void BM_ReadGrid(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  ModelState& state = run.state;
  Set_up_study_area(run, CLASSIC_CAPACITIES.rows, CLASSIC_CAPACITIES.cols);
  state.output_switch = 1;
  const bool reals = st.range(0) == 0;
  std::FILE* file = std::fopen("grid.txt", "w");
  std::fprintf(file,
               "ncols 128\nnrows 108\nxllcorner 0\nyllcorner 0\ncellsize 90\n"
               "NODATA_value -9999\n");
  std::mt19937 random(3);
  for (int r = 0; r < CLASSIC_CAPACITIES.rows; ++r) {
    for (int c = 0; c < CLASSIC_CAPACITIES.cols; ++c) {
      if (reals)
        std::fprintf(file, "%.3f ", random() % 100000 / 1000.0);
      else
        std::fprintf(file, "%d ", random() % 8 == 0 ? -9999 : static_cast<int>(random() % 5));
    }
    std::fprintf(file, "\n");
  }
  std::fclose(file);
  TokenReader reader(run.log, "");
  for (auto _ : st) {
    Open_grid_file(run, reader, "grid.txt");
    if (reals)
      Read_grid(state, reader, state.grids[0]);
    else
      Read_grid(state, reader, state.cover_map);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadGrid)->ArgName("integers")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A 1000 x 1000 grid file as the synthetic large area holds them: reals
// with one decimal (integers:0) or region codes (integers:1).
void Write_large_grid(bool reals) {
  std::FILE* file = std::fopen("large.txt", "w");
  std::fprintf(file,
               "ncols 1000\nnrows 1000\nxllcorner 0\nyllcorner 0\ncellsize 100\n"
               "NODATA_value -9999\n");
  std::mt19937 random(9);
  for (int r = 0; r < 1000; ++r) {
    for (int c = 0; c < 1000; ++c) {
      const int v = static_cast<int>((r + c) % 1000 + random() % 100);
      if (reals)
        std::fprintf(file, "%d.%d ", v / 100, v % 100 / 10);
      else
        std::fprintf(file, "%d ", random() % 30 == 0 ? -9999 : v % 3);
    }
    std::fprintf(file, "\n");
  }
  std::fclose(file);
}

// The fastest of a few readings of the file's bytes into memory alone: the
// floor of reading a grid, whatever parses it.
double Seconds_to_read_bytes() {
  double best = 1e9;
  std::string bytes;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    Read_whole_file("large.txt", bytes);
    benchmark::DoNotOptimize(bytes.data());
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// A 1000 x 1000 grid read as a run reads it (its shape checked against the
// header, its values parsed), on range(1) threads, beside its floor: the
// bytes of the file read into memory.
void BM_ReadLargeGrid(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  ModelState& state = run.state;
  Set_up_study_area(run, 1000, 1000);
  state.output_switch = 1;
  state.threads = static_cast<int>(st.range(1));
  const bool reals = st.range(0) == 0;
  Write_large_grid(reals);
  TokenReader reader(run.log, "");
  double best = 1e9;
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    Open_grid_file(run, reader, "large.txt");
    if (reals)
      Read_grid(state, reader, state.grids[0]);
    else
      Read_grid(state, reader, state.region_map);
    benchmark::ClobberMemory();
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, spent);
    st.SetIterationTime(spent);
  }
  const double floor = Seconds_to_read_bytes();
  st.counters["read_ms"] = best * 1e3;
  st.counters["bytes_ms"] = floor * 1e3;
  st.counters["read/bytes"] = best / floor;
}
BENCHMARK(BM_ReadLargeGrid)
    ->ArgNames({"integers", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2, 4}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace tervano::bench
