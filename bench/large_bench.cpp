// Large study areas: synthetic areas of 1000 x 1000 and 4000 x 4000 cells
// (8 types, 3 regions taken apart, 6 factors, neighbourhood on) and the
// large bundled example.
//
// BM_LargePass: one allocation pass with its demand comparison, per open
// cell, on 1 and 2 threads, beside its streaming floor measured in the same
// run: the time to read once, at the memory bandwidth measured here, what
// the pass must read (the admitted totals of the open cells: each
// candidate's probability, the present type and its probability) and to
// write the chosen types.
//
// BM_LargeYear: a whole simulated year from files, split by phase, with
// either solver, the reading beside its floor (the bytes of the study
// area's files read alone), and the peak resident memory of the process
// against the bytes of the year's grids.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/allocation_plan.h"
#include "engine/engine.h"
#include "input/input.h"
#include "input/tokens.h"
#include "output/output.h"
#include "run/run.h"
#include "state/state.h"
#include "study_area.h"

namespace tervano::bench {
namespace {

constexpr int TYPES = 8;
constexpr int REGIONS = 3;
constexpr int FACTORS = 6;
constexpr int MASK = 5;  // the factor that serves as a mask

using Clock = std::chrono::steady_clock;

double Seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Bytes per second of one streaming read of a block much larger than the
// caches, the best of a few. The block is summed as integers, whose
// additions the compiler may spread over vector lanes, so that the loop
// waits for memory and not for a chain of floating-point additions.
double Memory_bandwidth() {
  static double measured = 0;
  if (measured > 0) return measured;
  const std::size_t n = std::size_t{1} << 26;  // 512 MB
  std::vector<std::uint64_t> block(n);
  for (std::size_t i = 0; i < n; ++i) block[i] = i;
  double best = std::numeric_limits<double>::max();
  for (int round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += block[i];
    benchmark::DoNotOptimize(sum);
    best = std::min(best, Seconds_since(start));
  }
  measured = static_cast<double>(n * sizeof(std::uint64_t)) / best;
  return measured;
}

// The synthetic area set up in the state as a year's inputs stand after
// the probability maps: regions 0 to 2 in bands, 5 % no data, 5 %
// protected, random types, ages and probabilities, a mask factor.
void Set_up_synthetic(RunContext& run, int nrows, int ncols) {
  ModelState& state = run.state;
  Set_up_study_area(run, 1, 1);  // the silent host and a fresh record
  Free_mat(state);
  state.large = true;
  state.n_cover = TYPES;
  state.n_regions = REGIONS;
  state.region_switch = 1;
  state.n_total_factors = FACTORS;
  state.neigh_switch = 1;
  state.nrows = nrows;
  state.ncols = ncols;
  state.cellsize = 1;
  state.output_switch = 2;
  for (auto* table : {&state.iter, &state.demand_scale}) table->Resize(REGIONS);
  state.demand.Resize(REGIONS);
  state.demand_direction.Resize(REGIONS);
  Make_mat(state, run.log);
  std::mt19937 gen(4000);
  std::uniform_real_distribution<float> unit(0, 1);
  int present[REGIONS][TYPES] = {};
  for (int r = 0; r < REGIONS; ++r) state.cells_in_region[r] = 0;
  for (int row = 0; row < nrows; ++row) {
    const int region = row * REGIONS / nrows;
    for (int col = 0; col < ncols; ++col) {
      const unsigned draw = gen() % 100;
      const int value = draw < 5 ? NODATA : draw < 10 ? PROTECTED_BASE + region : region;
      const int cover = static_cast<int>(gen() % TYPES);
      state.region_map[row][col] = value;
      state.cover_map[row][col] = cover;
      state.age_map[row][col] = static_cast<int>(gen() % 30);
      state.grids[MASK][row][col] = gen() % 4 == 0 ? 0.0f : 1.0f;
      for (int k = 0; k < TYPES; ++k) state.prob_map[k][row][col] = unit(gen);
      if (value == NODATA) continue;
      ++state.cells_in_region[region];
      ++present[region][cover];
    }
  }
  for (int k = 0; k < TYPES; ++k) {
    state.cover_codes[k] = k;
    state.staticity[k] = k % 3 == 0 ? 1.0f : 0.3f + 0.1f * k;
    for (int j = 0; j < TYPES; ++j) state.allow[k][j] = j == k ? 1 : (j + k) % 5 == 0 ? MASK : 1;
    for (int r = 0; r < REGIONS; ++r) {
      state.demand_direction[r][k] = k % 2 == 0 ? 1 : -1;
      state.demand_scale[r][k] = 1;
      state.demand[r][k] = present[r][k] * (k % 2 == 0 ? 1.05 : 0.95);
    }
  }
  Reset_iteration(state);
}

void Pass(RunContext& run) {
  ModelState& state = run.state;
  ++state.iteration;
  Allocate(state, run.log);
  Compare_demand(state, run.log);
}

// The bytes a pass must read and write over the open cells.
double Streaming_bytes(const AllocationPlan& plan) {
  int open = 0;
  for (int e = 0; e < plan.sets; ++e)
    for (int k = 0; k < plan.n_cover; ++k) open += plan.present_count[e][k];
  const double read = open * (plan.n_cover * sizeof(float) + sizeof(float) + 1.0);
  const double written = open * 1.0;
  return read + written;
}

int Open_cells(const AllocationPlan& plan) {
  int open = 0;
  for (int e = 0; e < plan.sets; ++e)
    for (int k = 0; k < plan.n_cover; ++k) open += plan.present_count[e][k];
  return open;
}

// range(0): side of the square area; range(1): threads.
void BM_LargePass(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  ModelState& state = run.state;
  Set_up_synthetic(run, static_cast<int>(st.range(0)), static_cast<int>(st.range(0)));
  state.threads = static_cast<int>(st.range(1));
  Pass(run);  // the year's first pass sorts the cells
  const AllocationPlan& plan = *state.allocation_plan;
  const int open = Open_cells(plan);
  double best = std::numeric_limits<double>::max();
  for (auto _ : st) {
    const auto start = Clock::now();
    Pass(run);
    const double spent = Seconds_since(start);
    best = std::min(best, spent);
    st.SetIterationTime(spent);
  }
  const double floor = Streaming_bytes(plan) / Memory_bandwidth();
  st.counters["open_cells"] = open;
  st.counters["ns_per_open_cell"] = best * 1e9 / open;
  st.counters["pass_ms"] = best * 1e3;
  st.counters["floor_ms"] = floor * 1e3;
  st.counters["pass/floor"] = best / floor;
  st.counters["GB/s"] = Memory_bandwidth() / 1e9;
  Free_mat(state);
  state.allocation_plan.reset();
}
BENCHMARK(BM_LargePass)
    ->ArgNames({"side", "threads"})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({4000, 1})
    ->Args({4000, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// ----------------------------------------------------- a whole year from files

std::size_t Grid_bytes(RunContext& run) {
  ModelState& state = run.state;
  std::size_t bytes = 0;
  for (const auto& g : state.grids) bytes += g.size() * 4;
  for (const auto& g : state.prob_map) bytes += g.size() * 4;
  for (const auto& g : state.alloc_map) bytes += g.size() * 4;
  bytes += (state.cover_map.size() + state.region_map.size() + state.age_map.size()) * 4;
  return bytes;
}

// The process's peak resident memory since the last reset (VmHWM), so that
// each area's year is measured on its own and not with the benchmarks
// before it.
void Reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  return 0;
}

// The CPU seconds of the whole process (every thread) so far: on a busy
// machine a phase on one thread takes as long as its CPU time where a core
// is free.
double Process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Wall-clock and CPU seconds of one phase.
struct PhaseTime {
  double wall = 0, cpu = 0;
};

class PhaseClock {
 public:
  PhaseClock() : wall_(Clock::now()), cpu_(Process_cpu_seconds()) {}
  PhaseTime Elapsed() const { return {Seconds_since(wall_), Process_cpu_seconds() - cpu_}; }

 private:
  Clock::time_point wall_;
  double cpu_;
};

// The year's phases as the year loop runs them, each timed.
struct YearPhases {
  PhaseTime reading, neighbourhood, suitability, passes, writing;
  int n_passes = 0;
};

YearPhases Simulate_one_year(RunContext& run) {
  ModelState& state = run.state;
  YearPhases t;
  PhaseClock clock;
  Prepare_run(run);
  Read_year_inputs(run);
  const PhaseTime read_and_neigh = clock.Elapsed();
  clock = PhaseClock();
  Calc_neigh(run);  // once more, to take its share out of the reading
  t.neighbourhood = clock.Elapsed();
  t.reading = {read_and_neigh.wall - t.neighbourhood.wall,
               read_and_neigh.cpu - t.neighbourhood.cpu};
  Reset_iteration(state);
  clock = PhaseClock();
  Calc_prob(state);
  t.suitability = clock.Elapsed();
  clock = PhaseClock();
  do {
    Pass(run);
  } while (state.iteration < 20000 &&
           (Average_deviation(state) > state.max_avg_diff || state.max_dev > state.max_ind_diff));
  t.passes = clock.Elapsed();
  t.n_passes = state.iteration;
  clock = PhaseClock();
  Advance_ages(state);
  Write_maps(run);
  t.writing = clock.Elapsed();
  return t;
}

// The floor of the year's reading: the bytes of every file of the study
// area read into memory, nothing parsed (the fastest of three).
double Seconds_to_read_the_files(const std::filesystem::path& folder) {
  double best = std::numeric_limits<double>::max();
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file()) Read_whole_file(entry.path().string(), bytes);
    best = std::min(best, Seconds_since(start));
  }
  return best;
}

// range(0): 0 the synthetic 1000 x 1000 area, 1 the large example;
// range(1): threads; range(2): 0 the classic solver, 1 the fast one.
void BM_LargeYear(benchmark::State& st) {
  TempDir dir;
  RunContext run;
  ModelState& state = run.state;
  if (!Write_large_area(st.range(0) == 1, dir.path())) {
    st.SkipWithError("the large example is missing");
    return;
  }
  state.threads = static_cast<int>(st.range(1));
  YearPhases t;
  double grid_bytes = 0;
  for (auto _ : st) {
    Set_up_study_area(run, 1, 1);  // the silent host and a fresh record
    Free_mat(state);
    state.large = true;
    state.threads = static_cast<int>(st.range(1));
    state.solver = st.range(2) == 1 ? Solver::fast : Solver::classic;
    state.demand_file_name = "demand.in1";
    state.region_file_name = "region.fil";
    run.log.Open("log.fil", ".");
    Reset_peak_resident();
    const auto start = Clock::now();
    t = Simulate_one_year(run);
    st.SetIterationTime(Seconds_since(start));
    grid_bytes = static_cast<double>(Grid_bytes(run));
    run.log.Close();
  }
  // The year's peak, taken before the floor's reading adds its own bytes.
  const double peak = Peak_resident_bytes();
  const PhaseTime* phases[] = {&t.reading, &t.neighbourhood, &t.suitability, &t.passes, &t.writing};
  const char* names[] = {"reading", "neighbourhood", "suitability", "passes", "writing"};
  double year = 0, year_cpu = 0;
  for (int p = 0; p < 5; ++p) {
    st.counters[std::string(names[p]) + "_s"] = phases[p]->wall;
    st.counters[std::string(names[p]) + "_cpu_s"] = phases[p]->cpu;
    year += phases[p]->wall;
    year_cpu += phases[p]->cpu;
  }
  const double bytes = Seconds_to_read_the_files(dir.path());
  st.counters["bytes_s"] = bytes;
  st.counters["reading/bytes"] = t.reading.wall / bytes;
  st.counters["year_s"] = year;
  st.counters["year_cpu_s"] = year_cpu;
  st.counters["passes"] = t.n_passes;
  st.counters["io/year"] = (t.reading.wall + t.writing.wall) / year;
  st.counters["grid_MB"] = grid_bytes / 1e6;
  st.counters["peak_MB"] = peak / 1e6;
  st.counters["peak/grids"] = peak / grid_bytes;
  Free_mat(state);
  state.allocation_plan.reset();
}
BENCHMARK(BM_LargeYear)
    ->ArgNames({"area", "threads", "solver"})
    ->ArgsProduct({{0, 1}, {1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace tervano::bench
