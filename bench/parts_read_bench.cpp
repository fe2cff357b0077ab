// Every grid file of the synthetic 4000 x 4000 study area read by range(0)
// parts on threads of one process, each part its own rows and a halo of
// 24 rows on each side, on one thread each: the time and the bytes each
// part read (counters part<p>_ms, part<p>_MB; whole_MB: the files' size);
// and the region file's open cells per row counted in parts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "area_reading.h"
#include "input/input.h"
#include "input/shared_grid_file.h"
#include "input/tokens.h"
#include "state/state.h"
#include "study_area.h"
#include "synthetic_files.h"
#include "thread_parts.h"

namespace tervano::bench {
namespace {

constexpr int AREA_SIDE = 4000;
constexpr int HALO = 24;

struct PartReading {
  double seconds = 0;
  long long bytes = 0;
};

PartReading Read_part(CellParts& parts, IntGrid& codes, RealGrid& reals) {
  RunContext run;
  ModelState& state = run.state;
  state.nrows = state.ncols = AREA_SIDE;
  state.output_switch = 1;
  state.year = 1;
  state.threads = 1;
  state.parts = &parts;
  const int p = parts.Part(), n = parts.Parts();
  const int own_first = AREA_SIDE * p / n, own_end = AREA_SIDE * (p + 1) / n;
  state.held = {std::max(0, own_first - HALO), std::min(AREA_SIDE, own_end + HALO), own_first,
                own_end, true};
  PartReading reading;
  const auto start = std::chrono::steady_clock::now();
  for (const AreaGridFile& file : Area_grid_files()) {
    TokenReader reader(run.log, "");
    Open_grid_file(run, reader, file.name);
    if (file.reals)
      Read_grid(state, reader, reals);
    else
      Read_grid(state, reader, codes);
    reading.bytes += reader.shared()->bytes_read();
  }
  reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return reading;
}

void BM_ReadAreaGridsInParts(benchmark::State& st) {
  TempDir dir;
  Write_synthetic_files(AREA_SIDE, AREA_SIDE);
  const int n = static_cast<int>(st.range(0));
  const int held_rows = AREA_SIDE / n + 1 + 2 * HALO;
  std::vector<IntGrid> codes(n);
  std::vector<RealGrid> reals(n);
  for (int p = 0; p < n; ++p) {
    codes[p].allocate(held_rows, AREA_SIDE);
    reals[p].allocate(held_rows, AREA_SIDE);
  }
  std::vector<PartReading> best(n, {1e9, 0});
  for (auto _ : st) {
    testing::ThreadParts parts(n);
    std::vector<PartReading> round(n);
    const auto start = std::chrono::steady_clock::now();
    parts.Run_each([&](int p) { round[p] = Read_part(parts.Of(p), codes[p], reals[p]); });
    st.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (int p = 0; p < n; ++p)
      if (round[p].seconds < best[p].seconds) best[p] = round[p];
  }
  long long whole = 0;
  for (const AreaGridFile& file : Area_grid_files()) whole += std::filesystem::file_size(file.name);
  st.counters["whole_MB"] = whole / 1e6;
  for (int p = 0; p < n; ++p) {
    st.counters["part" + std::to_string(p) + "_ms"] = best[p].seconds * 1e3;
    st.counters["part" + std::to_string(p) + "_MB"] = best[p].bytes / 1e6;
  }
}
BENCHMARK(BM_ReadAreaGridsInParts)
    ->ArgName("parts")
    ->Arg(1)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The open cells of each row of the area's region file, counted by range(0)
// parts (0: one process without parts), each its share of the file's
// bytes, as a run in parts counts them to split its rows.
void BM_CountAllocatableRowsInParts(benchmark::State& st) {
  TempDir dir;
  Write_synthetic_files(AREA_SIDE, AREA_SIDE);
  const int n = static_cast<int>(st.range(0));
  const auto count = [](CellParts* parts) {
    RunContext run;
    run.state.nrows = run.state.ncols = AREA_SIDE;
    run.state.output_switch = 1;
    run.state.region_file_name = "region.fil";
    run.state.parts = parts;
    benchmark::DoNotOptimize(Allocatable_cells_by_row(run).data());
  };
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    if (n == 0) {
      count(nullptr);
    } else {
      testing::ThreadParts parts(n);
      parts.Run_each([&](int p) { count(&parts.Of(p)); });
    }
    st.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_CountAllocatableRowsInParts)
    ->ArgName("parts")
    ->Arg(0)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace tervano::bench
