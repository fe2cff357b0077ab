/*
 * Builds the inputs the benchmarks measure, either in memory or as files in a scratch directory.
 * The synthetic set-up fills a fresh state directly from a seeded generator, while the example
 * set-up copies files and sends them through the model's own readers. Both replace the whole state
 * and end with the iteration variables reset, so passes can start at once. The floor input is then
 * a view of such a state.
 */
#include "study_area.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/engine.h"
#include "run/log.h"
#include "run/run.h"
#include "run/run_error.h"
#include "state/state.h"
#include "synthetic_files.h"

namespace tervano::bench {

namespace {

constexpr int TYPES = 5;
constexpr int MASK_A = 2;
constexpr int MASK_B = 3;

// Staticity below 1, exactly 1 with falling and with rising demand, above 1.
constexpr float STATICITY[TYPES] = {0.3f, 1, 0.5f, 1, 1.5f};
constexpr int DIRECTION[TYPES] = {1, -1, 1, 1, -1};

// Every class of conversion value: free, barred, masks, minimum and maximum
// ages. Staying is always allowed, so no cell is left without a type.
constexpr int ALLOW[TYPES][TYPES] = {
    {1, 105, 1, MASK_A, -110}, {1, 1, MASK_B, 0, 101},  {101, 1, 1, -50, 0},
    {1, 1, 1, 1, 1},           {1, 0, -120, MASK_A, 1},
};

// Keeps the readers' progress lines off the benchmark's table.
class QuietStdout {
 public:
  QuietStdout() {
    // Text already buffered must go out before the descriptor is swapped, or it would end up in
    // /dev/null.
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    // Flushes what was buffered during the quiet time while stdout still points at /dev/null;
    // after the restore it would reach the table.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

}  // namespace

void Set_up_study_area(RunContext& run, int nrows, int ncols, const char* log_name) {
  run.log.Close();  // one an earlier set-up left open
  run.state = ModelState{};
  ModelState& state = run.state;
  state.n_cover = TYPES;
  state.n_regions = 1;
  state.n_total_factors = 4;
  state.nrows = nrows;
  state.ncols = ncols;
  state.cellsize = 1;
  state.iteration_mode = 0;
  state.output_switch = log_name == nullptr ? 2 : 1;
  if (log_name != nullptr) run.log.Open(log_name, ".");
  // The sizes and counts above are set before this call, and the grids are written only after it.
  Make_mat(state, run.log);

  // The fixed seed makes repeated set-ups of one size draw the same cells; adding or reordering
  // draws below changes the area.
  std::mt19937 gen(20240601);
  std::uniform_real_distribution<float> unit(0, 1);
  int cells = 0;
  for (int row = 0; row < nrows; ++row) {
    for (int col = 0; col < ncols; ++col) {
      const float draw = unit(gen);
      // About 5% of cells get no data, 5% are protected and 90% open: a draw of 0.03 gives NODATA,
      // 0.07 PROTECTED_BASE, 0.5 gives 0.
      state.region_map[row][col] = draw < 0.05f ? NODATA : draw < 0.10f ? PROTECTED_BASE : 0;
      if (state.region_map[row][col] != NODATA) ++cells;
      state.cover_map[row][col] = static_cast<int>(gen() % TYPES);
      state.age_map[row][col] = static_cast<int>(gen() % 30);
      state.grids[MASK_A][row][col] = gen() % 4 == 0 ? 0.0f : 1.0f;
      state.grids[MASK_B][row][col] = gen() % 2 == 0 ? 0.0f : 0.5f;
      for (int k = 0; k < TYPES; ++k) state.prob_map[k][row][col] = unit(gen);
    }
  }
  state.cells_in_region[0] = cells;
  for (int k = 0; k < TYPES; ++k) {
    state.cover_codes[k] = k;
    state.staticity[k] = STATICITY[k];
    state.demand_direction[0][k] = DIRECTION[k];
    state.demand_scale[0][k] = 1;
    // The shares 0.10, 0.15, 0.20, 0.25 and 0.30 add up to 1, so total demand matches the counted
    // cells, protected ones included: 1000 cells give 100, 150, 200, 250 and 300.
    state.demand[0][k] = cells * (0.1 + 0.05 * k);
    for (int j = 0; j < TYPES; ++j) state.allow[k][j] = ALLOW[k][j];
  }
  Reset_iteration(state);
}

bool Set_up_example_first_year(RunContext& run, const std::filesystem::path& dir) {
  const std::filesystem::path example = std::filesystem::path(TERVANO_EXAMPLES) / "olinda";
  if (!std::filesystem::exists(example / "main.1")) return false;
  std::filesystem::copy(
      example, dir,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // The file names and the log folder below are relative, so they resolve inside the copy.
  std::filesystem::current_path(dir);
  QuietStdout quiet;
  run.log.Close();  // one an earlier set-up left open
  run.state = ModelState{};
  ModelState& state = run.state;
  state.demand_file_name = "demand.in1";
  state.region_file_name = "region.fil";
  run.log.Open("log.fil", ".");
  // The preparation of a run and the reading of its first year; a fault
  // ends the benchmark program.
  try {
    Prepare_run(run);
    Read_year_inputs(run);
  } catch (const RunError& error) {
    std::fprintf(stderr, "the example's first year cannot be read: %s\n", error.what());
    // exit skips the destructor of quiet, leaving stdout redirected, which is why the message goes
    // to stderr.
    std::exit(error.status);
  }
  Reset_iteration(state);
  Calc_prob(state);
  return true;
}

// The result points into the state's grids, so it is valid only while they stay in place.
FloorInput Floor_input_of_state(const ModelState& state) {
  FloorInput in;
  in.nrows = state.nrows;
  in.ncols = state.ncols;
  in.stride = state.ncols;
  in.cover = state.cover_map.data();
  for (int k = 0; k < FLOOR_TYPES && k < state.n_cover; ++k) {
    const int c = state.cover_codes[k];
    in.prob[k] = state.prob_map[c].data();
    in.iter[k] = state.iter[0][c];
    // Only staticity below 1 becomes a bonus: 0.3 stays 0.3, while 1 and 1.5 give 0.
    in.bonus[k] = state.staticity[c] < 1 ? state.staticity[c] : 0;
  }
  return in;
}

bool Write_large_area(bool example, const std::filesystem::path& dir) {
  if (!example) {
    Write_synthetic_files(1000, 1000);
    return true;
  }
  const std::filesystem::path large = std::filesystem::path(TERVANO_EXAMPLES) / "olinda-large";
  if (!std::filesystem::exists(large / "main.1")) return false;
  // Without overwrite_existing the copy throws on a file that already exists, so dir has to be
  // fresh.
  std::filesystem::copy(large, dir, std::filesystem::copy_options::recursive);
  return true;
}

}  // namespace tervano::bench
