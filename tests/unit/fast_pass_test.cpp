// The prepared allocation pass and the demand comparison against their
// plain cell-by-cell forms, pass after pass with the iteration variables
// moving, on randomised full-size study areas that reach every rule, with
// every form of the per-pass work that this processor runs. Both sides run
// in step on the one state: each keeps its own allocation grids, iteration
// variables, deviations, random generator and log, swapped in for its pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/allocation_plan.h"
#include "engine/engine.h"
#include "recording_events.h"
#include "run/log.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

constexpr int YEARS = 2;
constexpr int PASSES = 100;  // a year
constexpr int MASK_A = 2;
constexpr int MASK_B = 3;
constexpr float STATICITY[MAX_COVER] = {0.3f, 1, 0.5f, 1, 1.5f, 0.8f, 1, 0.2f};  // by code
// Conversion values of every class; the diagonal stays 1 so that every
// cell can stay.
constexpr int CONVERSIONS[] = {0, 1, 1, MASK_A, MASK_B, 105, -110, 101, 100, -50, -100, -120, 115};

struct InputCase {
  const char* name;
  unsigned seed;
  int directions[MAX_COVER] = {1, -1, 1, 1, -1, 1, 1, -1};  // by code
  int n_cover = 5;
  int codes[MAX_COVER] = {0, 1, 2, 3, 4, 5, 6, 7};
  int n_regions = 1;
  int threads = 1;
  int nrows = CLASSIC_CAPACITIES.rows;
  int ncols = CLASSIC_CAPACITIES.cols;
  int region_switch = 0;
  int iteration_mode = 0;
  int output_switch = 1;
  bool demand_unchanged = false;
  bool large = false;  // areas as whole cells times the cell area
  // Iteration variables held at 0.5 and cells whose present type's total
  // (with its staticity added) and another candidate's total lie within one
  // unit in the last place of each other.
  bool near_ties = false;
  // One cell whose totals sink to -3 or less once the iteration variables
  // have risen: the run ends after a few passes.
  bool doomed_cell = false;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

constexpr int DOOMED_ROW = 50;
constexpr int DOOMED_COL = 60;

float Draw_probability(std::mt19937& gen) {
  static constexpr float STEPS[] = {0, 0.25f, 0.5f, 0.75f, 1};
  const unsigned kind = gen() % 20;
  if (kind < 8) return std::uniform_real_distribution<float>(0, 1)(gen);
  if (kind < 13) return STEPS[gen() % 5];  // exact ties
  if (kind == 13) return 1e-30f;
  if (kind == 14) return 1.2f;
  if (kind < 18) return std::uniform_real_distribution<float>(-0.9f, 0)(gen);  // location additions
  return kind == 18 ? 0.5f : 0.0f;
}

float Draw_mask(std::mt19937& gen) {
  static constexpr float VALUES[] = {0, 1, 0.5f, -0.0f};
  return VALUES[gen() % 4];
}

int Draw_region(std::mt19937& gen, const InputCase& c) {
  const unsigned d = gen() % 100;
  const int region = static_cast<int>(gen() % c.n_regions);
  if (d < 5) return NODATA;
  if (d < 10) return PROTECTED_BASE + region;
  // Codes the pass leaves untouched but the comparison counts.
  if (d < 12 && c.region_switch != 1) return d == 10 ? PROTECTED_LIMIT : NODATA - 1;
  return region;
}

void Set_parameters(RunContext& run, const InputCase& c) {
  ModelState& state = run.state;
  state.n_cover = c.n_cover;
  state.n_regions = c.n_regions;
  for (auto* table : {&state.iter, &state.demand_scale}) table->Resize(c.n_regions);
  state.demand.Resize(c.n_regions);
  state.demand_direction.Resize(c.n_regions);
  state.threads = c.threads;
  state.large = c.large;
  state.n_total_factors = 4;
  state.nrows = c.nrows;
  state.ncols = c.ncols;
  state.cellsize = 0.1f;
  state.region_switch = c.region_switch;
  state.iteration_mode = c.iteration_mode;
  state.output_switch = c.output_switch;
  state.max_avg_diff = 0.5f;
  for (int k = 0; k < c.n_cover; ++k) {
    const int code = c.codes[k];
    state.cover_codes[k] = code;
    state.staticity[code] = STATICITY[code];
    for (int r = 0; r < c.n_regions; ++r) {
      // Each region its own direction for some types.
      state.demand_direction[r][code] = r % 2 == 1 && code % 3 == 0 ? 0 : c.directions[code];
      state.demand_scale[r][code] = 1;
    }
  }
  for (int r = 0; r < c.n_regions; ++r) state.n_unchanged[r] = c.demand_unchanged ? c.n_cover : 0;
}

void Draw_conversions(RunContext& run, std::mt19937& gen, int n_cover) {
  ModelState& state = run.state;
  for (int f = 0; f < n_cover; ++f) {
    for (int k = 0; k < n_cover; ++k) {
      state.allow[f][k] = f == k ? 1 : CONVERSIONS[gen() % std::size(CONVERSIONS)];
    }
  }
}

// Every cell of the grid; at first also what the allocation grids held
// before.
void Draw_cells(RunContext& run, std::mt19937& gen, const InputCase& c, bool first) {
  ModelState& state = run.state;
  for (int row = 0; row < c.nrows; ++row) {
    for (int col = 0; col < c.ncols; ++col) {
      const int region = Draw_region(gen, c);
      state.region_map[row][col] = region;
      const bool no_type = region == PROTECTED_BASE && gen() % 10 == 0;
      state.cover_map[row][col] = no_type ? 7 : static_cast<int>(gen() % c.n_cover);
      state.age_map[row][col] = static_cast<int>(gen() % 30);
      state.grids[MASK_A][row][col] = Draw_mask(gen);
      state.grids[MASK_B][row][col] = Draw_mask(gen);
      for (int k = 0; k < c.n_cover; ++k) {
        const int code = c.codes[k];
        state.prob_map[code][row][col] = Draw_probability(gen);
        if (!first) continue;
        const unsigned prior = gen() % 6;
        state.alloc_map[code][row][col] = prior < 2 ? 1 : prior == 2 ? 7 : 0;
      }
    }
  }
}

// The present type's total is single(p - 0.5 + staticity) with p small, so
// that p - 0.5 alone is not exact in float; the rival's probability puts
// its total on that value or one step beside it.
void Craft_near_ties(RunContext& run, std::mt19937& gen, const InputCase& c) {
  ModelState& state = run.state;
  for (int row = 0; row < c.nrows; ++row) {
    for (int col = 0; col < c.ncols; ++col) {
      const int f = state.cover_map[row][col];
      if (state.region_map[row][col] < 0 || STATICITY[c.codes[f]] >= 1 || gen() % 2 == 0) continue;
      const int rival = static_cast<int>((f + 1 + gen() % (c.n_cover - 1)) % c.n_cover);
      const float p = std::uniform_real_distribution<float>(0, 0.1f)(gen);
      const float own = static_cast<float>(static_cast<double>(p) - 0.5 + STATICITY[c.codes[f]]);
      float q = static_cast<float>(own + 0.5);
      const unsigned step = gen() % 3;
      if (step == 1) q = std::nextafter(q, 0.0f);
      if (step == 2) q = std::nextafter(q, 1.0f);
      for (int k = 0; k < c.n_cover; ++k) state.prob_map[c.codes[k]][row][col] = 0;
      state.prob_map[c.codes[f]][row][col] = p;
      state.prob_map[c.codes[rival]][row][col] = q;
    }
  }
}

void Place_doomed_cell(RunContext& run, const InputCase& c) {
  ModelState& state = run.state;
  state.region_map[DOOMED_ROW][DOOMED_COL] = 0;
  state.cover_map[DOOMED_ROW][DOOMED_COL] = 0;  // staticity 0.3: not kept
  for (int k = 0; k < c.n_cover; ++k) state.prob_map[c.codes[k]][DOOMED_ROW][DOOMED_COL] = -2.45f;
}

// Demands near the present areas, so that the cells keep moving; with the
// doomed cell, half of them, so that every iteration variable rises.
void Set_demands(RunContext& run, const InputCase& c) {
  ModelState& state = run.state;
  int present[MAX_REGIONS][MAX_COVER] = {};
  for (int r = 0; r < c.n_regions; ++r) state.cells_in_region[r] = 0;
  for (int row = 0; row < c.nrows; ++row) {
    for (int col = 0; col < c.ncols; ++col) {
      const int value = state.region_map[row][col];
      const int region = Region_of(value);
      if (region < 0 || region >= c.n_regions) continue;
      ++state.cells_in_region[region];
      const int set = c.region_switch == 1 ? region : 0;
      const int cover = state.cover_map[row][col];
      if (cover >= 0 && cover < c.n_cover) ++present[set][cover];
    }
  }
  for (int r = 0; r < c.n_regions; ++r) {
    for (int k = 0; k < c.n_cover; ++k) {
      const double factor = c.doomed_cell ? 0.5 : ((k + r) % 2 == 0 ? 0.93 : 1.08);
      state.demand[r][c.codes[k]] = present[r][k] * 0.1 * factor;
    }
  }
}

// The inputs of a year.
void Draw_year(RunContext& run, std::mt19937& gen, const InputCase& c, bool first) {
  ModelState& state = run.state;
  Draw_conversions(run, gen, c.n_cover);
  Draw_cells(run, gen, c, first);
  if (c.near_ties) Craft_near_ties(run, gen, c);
  if (c.doomed_cell) Place_doomed_cell(run, c);
  Set_demands(run, c);
  // A step too small to move a variable off 0.5.
  if (c.near_ties) {
    for (int r = 0; r < c.n_regions; ++r)
      for (int k = 0; k < c.n_cover; ++k) state.demand_scale[r][c.codes[k]] = 1e30f;
  }
}

// What a pass and its comparison change, for the side not in the state.
struct Side {
  std::vector<IntGrid> alloc;
  RegionTable<float> iter;
  float max_dev = 0;
  float total_dev = 0;
  int iterbar_value = 0;
  std::mt19937 random;
  RunLog log;  // the side's own, never exchanged
};

void Copy_state_to(RunContext& run, Side& side, const char* log_name) {
  ModelState& state = run.state;
  side.alloc.resize(state.alloc_map.size());
  for (std::size_t c = 0; c < side.alloc.size(); ++c) {
    side.alloc[c].allocate(state.nrows, state.ncols);
    std::memcpy(side.alloc[c].data(), state.alloc_map[c].data(),
                sizeof(std::int32_t) * state.alloc_map[c].size());
  }
  side.iter = state.iter;
  side.max_dev = state.max_dev;
  side.total_dev = state.total_dev;
  side.iterbar_value = state.iterbar_value;
  side.random = state.random;
  side.log.Open(log_name, ".");
}

void Exchange(RunContext& run, Side& side) {
  ModelState& state = run.state;
  std::swap(state.alloc_map, side.alloc);
  std::swap(state.iter, side.iter);
  std::swap(state.max_dev, side.max_dev);
  std::swap(state.total_dev, side.total_dev);
  std::swap(state.iterbar_value, side.iterbar_value);
  std::swap(state.random, side.random);
}

using Step = void (*)(ModelState&, RunLog&);

// The exit status when the pass ended the run.
std::optional<int> Pass(ModelState& state, RunLog& log, Step allocate, Step compare) {
  const int status = Exit_status_of([&] {
    allocate(state, log);
    compare(state, log);
  });
  if (status == NOT_ENDED) return std::nullopt;
  return status;
}

bool Same_bits(const void* a, const void* b, std::size_t size) {
  return std::memcmp(a, b, size) == 0;
}

// The first cell where the allocation grids of the state and the side
// differ, or "".
std::string First_difference(RunContext& run, const Side& side) {
  ModelState& state = run.state;
  for (std::size_t c = 0; c < side.alloc.size(); ++c) {
    for (std::size_t cell = 0; cell < side.alloc[c].size(); ++cell) {
      if (state.alloc_map[c].data()[cell] != side.alloc[c].data()[cell]) {
        return "code " + std::to_string(c) + ", row " + std::to_string(cell / state.ncols) +
               ", column " + std::to_string(cell % state.ncols);
      }
    }
  }
  return "";
}

void Expect_same_results(RunContext& run, const Side& prepared, int year, int pass) {
  ModelState& state = run.state;
  const std::string when = "year " + std::to_string(year) + ", pass " + std::to_string(pass);
  EXPECT_EQ(First_difference(run, prepared), "") << "allocation grids, " << when;
  EXPECT_TRUE(Same_bits(state.iter[0], prepared.iter[0],
                        sizeof(float) * MAX_COVER * prepared.iter.regions()))
      << when;
  EXPECT_TRUE(Same_bits(&state.max_dev, &prepared.max_dev, sizeof(float))) << when;
  EXPECT_TRUE(Same_bits(&state.total_dev, &prepared.total_dev, sizeof(float))) << when;
  EXPECT_EQ(state.iterbar_value, prepared.iterbar_value) << when;
}

std::string Kernel_name(PassKernel kernel) {
  switch (kernel) {
    case PassKernel::fastest:
      return "Fastest";
    case PassKernel::portable:
      return "Portable";
    case PassKernel::avx2:
      return "Avx2";
    case PassKernel::avx512:
      return "Avx512";
  }
  return "";
}

class FastPassTest : public TempDirTest,
                     public ::testing::WithParamInterface<std::tuple<InputCase, PassKernel>> {};

TEST_P(FastPassTest, GivesThePlainPassResultsToTheBit) {
  const auto& [c, kernel] = GetParam();
  if (!Pass_kernel_runs_here(kernel))
    GTEST_SKIP() << "this processor lacks " << Kernel_name(kernel);
  state.pass_kernel = kernel;
  Set_parameters(run_, c);
  Make_mat(run_.state, run_.log);
  std::mt19937 gen(c.seed);
  Draw_year(run_, gen, c, true);
  Reset_iteration(run_.state);
  state.random.seed(c.seed);
  run_.log.Open("plain.fil", ".");
  Side prepared;
  Copy_state_to(run_, prepared, "prepared.fil");

  int ended_at = 0;  // pass of the first year that ended the run
  for (int year = 1; year <= YEARS && ended_at == 0; ++year) {
    if (year > 1) {
      // A new year: new inputs, and the variables back to 0.5 on both sides.
      Draw_year(run_, gen, c, false);
      Reset_iteration(run_.state);
      Exchange(run_, prepared);
      Reset_iteration(run_.state);
      Exchange(run_, prepared);
    }
    for (int pass = 1; pass <= PASSES && ended_at == 0; ++pass) {
      ++state.iteration;
      const std::optional<int> plain_end =
          Pass(state, run_.log, Allocate_reference, Compare_demand_reference);
      Exchange(run_, prepared);
      const std::optional<int> prepared_end = Pass(state, prepared.log, Allocate, Compare_demand);
      Exchange(run_, prepared);
      ASSERT_EQ(plain_end, prepared_end) << "year " << year << ", pass " << pass;
      Expect_same_results(run_, prepared, year, pass);
      if (HasFailure()) return;
      if (plain_end) ended_at = pass;
    }
  }
  if (ended_at == 0) {
    // The prepared pass itself ran, not the plain one in its place.
    ASSERT_TRUE(state.allocation_plan && state.allocation_plan->applies);
  }
  EXPECT_EQ(ended_at > 1, c.doomed_cell) << "ended at pass " << ended_at;
  run_.log.Close();
  prepared.log.Close();
  EXPECT_EQ(Read_file("plain.fil"), Read_file("prepared.fil"));
  EXPECT_TRUE(state.random == prepared.random);
}

std::string Case_name(const ::testing::TestParamInfo<std::tuple<InputCase, PassKernel>>& info) {
  return std::string(std::get<0>(info.param).name) + Kernel_name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    RandomisedStudyAreas, FastPassTest,
    ::testing::Combine(
        ::testing::Values(
            InputCase{.name = "MixedDemand", .seed = 11},
            InputCase{.name = "RisingDemand", .seed = 12, .directions = {1, 1, 1, 1, 1}},
            InputCase{.name = "FallingAndUnchangedDemandAbsoluteMode",
                      .seed = 13,
                      .directions = {-1, -1, 0, -1, 0},
                      .iteration_mode = 1},
            InputCase{.name = "RegionsTakenApartQuiet",
                      .seed = 14,
                      .region_switch = 1,
                      .output_switch = -2},
            InputCase{.name = "YearWithoutDemandChange", .seed = 15, .demand_unchanged = true},
            InputCase{.name = "ThreeTypesOnAnOddGrid",
                      .seed = 16,
                      .n_cover = 3,
                      .codes = {2, 0, 1},
                      .nrows = 37,
                      .ncols = 101},
            InputCase{.name = "NearTies", .seed = 17, .near_ties = true},
            InputCase{.name = "ThreeRegionsTakenApartEightTypes",
                      .seed = 19,
                      .n_cover = 8,
                      .n_regions = 3,
                      .region_switch = 1},
            InputCase{.name = "ThreeRegionsOneSetSixTypes",
                      .seed = 20,
                      .n_cover = 6,
                      .n_regions = 3,
                      .region_switch = 0},
            InputCase{.name = "TwelveTypesTwoRegions",
                      .seed = 21,
                      .n_cover = 12,
                      .codes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                      .n_regions = 2,
                      .region_switch = 1},
            InputCase{.name = "ManyPiecesOnThreeThreads",
                      .seed = 22,
                      .n_cover = 8,
                      .n_regions = 3,
                      .threads = 3,
                      .nrows = 301,
                      .ncols = 407,
                      .region_switch = 1},
            InputCase{.name = "LargeAreaCountsWholeCellsOnThreeThreads",
                      .seed = 23,
                      .n_cover = 8,
                      .n_regions = 3,
                      .threads = 3,
                      .nrows = 301,
                      .ncols = 407,
                      .region_switch = 1,
                      .large = true},
            InputCase{.name = "CellThatNoRuleCanPlace", .seed = 18, .doomed_cell = true}),
        ::testing::Values(PassKernel::portable, PassKernel::avx2, PassKernel::avx512)),
    Case_name);

}  // namespace
}  // namespace tervano::testing
