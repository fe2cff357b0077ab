// The first year of the synthetic study area (range(0) x range(0) cells)
// prepared by range(1) parts on threads of one process, its rows split
// over them (range(1) 0: one process, without parts): each part reads its
// held rows of every input and computes the neighbourhood grids and the
// probabilities of its own rows, on one thread. Per part: the held rows,
// the grids' MB, and the best times of the reading (with the checks) and
// of the neighbourhood grids and the probabilities alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "input/input.h"
#include "run/run.h"
#include "state/state.h"
#include "study_area.h"
#include "synthetic_files.h"
#include "thread_parts.h"

namespace tervano::bench {
namespace {

struct PartYear {
  int held_rows = 0;
  double grid_mb = 0;
  double reading_s = 1e9;
  double neighbourhood_s = 1e9;
  double suitability_s = 1e9;
};

double Seconds_of(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Grid_mb(const ModelState& state) {
  const double grids = state.grids.size() + state.prob_map.size() + state.alloc_map.size() + 3.0;
  return grids * state.held.Count() * state.ncols * sizeof(float) / 1e6;
}

// The part's year, its best times kept in `best`.
void Prepare_year(CellParts* parts, const std::string& output, const std::string& maps,
                  PartYear& best) {
  std::filesystem::create_directories(output);
  RunContext run;
  run.folders = {".", output, maps};
  ModelState& state = run.state;
  state.large = true;
  state.threads = 1;
  state.parts = parts;
  state.region_file_name = "region.fil";
  state.demand_file_name = "demand.in1";
  const double reading = Seconds_of([&] {
    Prepare_run(run);
    Read_year_inputs(run);
  });
  const double neighbourhood = Seconds_of([&] { Calc_neigh(run); });
  const double suitability = Seconds_of([&] { Calc_prob(state); });
  best.held_rows = state.held.Count();
  best.grid_mb = Grid_mb(state);
  // The reading includes one computation of the neighbourhood grids.
  best.reading_s = std::min(best.reading_s, reading - neighbourhood);
  best.neighbourhood_s = std::min(best.neighbourhood_s, neighbourhood);
  best.suitability_s = std::min(best.suitability_s, suitability);
}

void BM_YearInParts(benchmark::State& st) {
  TempDir dir;
  const int side = static_cast<int>(st.range(0));
  Write_synthetic_files(side, side);
  const int n = std::max(1, static_cast<int>(st.range(1)));
  std::vector<PartYear> best(n);
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    if (st.range(1) == 0) {
      Prepare_year(nullptr, "one", "one", best[0]);
    } else {
      testing::ThreadParts parts(n);
      parts.Run_each(
          [&](int p) { Prepare_year(&parts.Of(p), "part" + std::to_string(p), "part0", best[p]); });
    }
    st.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  for (int p = 0; p < n; ++p) {
    const std::string part = "part" + std::to_string(p) + "_";
    st.counters[part + "rows"] = best[p].held_rows;
    st.counters[part + "MB"] = best[p].grid_mb;
    st.counters[part + "read_ms"] = best[p].reading_s * 1e3;
    st.counters[part + "neigh_ms"] = best[p].neighbourhood_s * 1e3;
    st.counters[part + "prob_ms"] = best[p].suitability_s * 1e3;
  }
}
BENCHMARK(BM_YearInParts)
    ->ArgNames({"side", "parts"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({2000, 2})
    ->Args({2000, 3})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tervano::bench
