// The allocation pass and the demand comparison of a study area whose rows
// are split over parts, each part holding its own rows and a few rows
// around them: pass after pass, every part allocates its own rows as one
// process does and takes the same areas, iteration variables, deviations,
// random draws and log lines; a cell that no type can take ends every part
// with the message of one process.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "child_process.h"
#include "engine/allocation_plan.h"
#include "engine/cell_parts.h"
#include "engine/engine.h"
#include "files.h"
#include "held_grids.h"
#include "recording_events.h"
#include "run/log.h"
#include "state/state.h"
#include "test_dir.h"
#include "thread_parts.h"

namespace tervano::testing {
namespace {

constexpr int NROWS = 13;
constexpr int NCOLS = 17;
constexpr int N_COVER = 3;
constexpr int N_REGIONS = 2;
constexpr int CODES[N_COVER] = {1, 2, 0};  // by position
constexpr int MASK_SLOT = 2;
constexpr int PASSES = 30;
// Rows around the own ones that a part holds as well, as for the
// neighbourhood windows: the pass must leave them out.
constexpr int HALO = 2;

struct AreaCase {
  const char* name;
  unsigned seed;
  int region_switch = 0;
  int iteration_mode = 0;
  Solver solver = Solver::classic;
  bool large = false;
  // A protected cell of a region beyond the last (on the last own rows):
  // the part that holds it cannot count its cells by the pass.
  bool stray_region = false;
  // Cells that no type can take (every probability not a number), by row
  // and column of the study area.
  std::vector<std::pair<int, int>> unplaceable = {};
};

void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

enum class Form { prepared, plain };

// Own rows of each part, by number of parts; a part of a single row too.
std::vector<RowBlock> Own_rows_of(int parts) {
  if (parts == 1) return {{0, NROWS}};
  if (parts == 2) return {{0, 6}, {6, NROWS}};
  return {{0, 4}, {4, 5}, {5, NROWS}};
}

HeldRows Held_rows(const RowBlock& own, int nrows = NROWS) {
  return {std::max(own.first - HALO, 0), std::min(own.end + HALO, nrows), own.first, own.end, true};
}

void Set_parameters(ModelState& state, const AreaCase& c) {
  state.n_cover = N_COVER;
  state.n_regions = N_REGIONS;
  for (auto* table : {&state.iter, &state.demand_scale}) table->Resize(N_REGIONS);
  state.demand.Resize(N_REGIONS);
  state.demand_direction.Resize(N_REGIONS);
  state.threads = 1;
  state.large = c.large;
  state.solver = c.solver;
  state.n_total_factors = MASK_SLOT + 1;
  state.nrows = NROWS;
  state.ncols = NCOLS;
  state.cellsize = 0.1f;  // a sum of it is not a multiple of it
  state.region_switch = c.region_switch;
  state.iteration_mode = c.iteration_mode;
  state.output_switch = 1;
  state.max_avg_diff = 0.5f;
  state.max_ind_diff = 1;
  constexpr float STATICITY[N_COVER] = {1, 0.3f, 0.5f};                    // by code
  constexpr int DIRECTION[N_REGIONS][N_COVER] = {{1, -1, 1}, {-1, 1, 0}};  // by code
  for (int k = 0; k < N_COVER; ++k) {
    const int code = CODES[k];
    state.cover_codes[k] = code;
    state.staticity[code] = STATICITY[code];
    for (int r = 0; r < N_REGIONS; ++r) {
      state.demand_direction[r][code] = DIRECTION[r][code];
      state.demand_scale[r][code] = 1;
    }
  }
  // Conversions by position: kept, masked, only from an age, only up to
  // an age, barred.
  constexpr int ALLOW[N_COVER][N_COVER] = {{1, MASK_SLOT, 105}, {-110, 1, 0}, {1, 1, 1}};
  for (int f = 0; f < N_COVER; ++f)
    for (int k = 0; k < N_COVER; ++k) state.allow[f][k] = ALLOW[f][k];
}

int Draw_region(std::mt19937& gen) {
  const unsigned d = gen() % 100;
  const int region = static_cast<int>(gen() % N_REGIONS);
  if (d < 6) return NODATA;
  if (d < 14) return PROTECTED_BASE + region;
  return region;
}

float Draw_probability(std::mt19937& gen) {
  static constexpr float STEPS[] = {0, 0.25f, 0.5f, 0.75f};
  if (gen() % 4 == 0) return STEPS[gen() % 4];  // exact ties
  return std::uniform_real_distribution<float>(0, 1)(gen);
}

void Draw_cells(ModelState& state, std::mt19937& gen) {
  for (int row = 0; row < NROWS; ++row) {
    for (int col = 0; col < NCOLS; ++col) {
      state.region_map[row][col] = Draw_region(gen);
      state.cover_map[row][col] = static_cast<int>(gen() % N_COVER);
      state.age_map[row][col] = static_cast<int>(gen() % 15);
      state.grids[MASK_SLOT][row][col] = gen() % 3 == 0 ? 0.0f : 1.0f;
      for (int k = 0; k < N_COVER; ++k) {
        state.prob_map[CODES[k]][row][col] = Draw_probability(gen);
        state.alloc_map[CODES[k]][row][col] = static_cast<int>(gen() % 2);
      }
    }
  }
}

void Place_special_cells(ModelState& state, const AreaCase& c) {
  if (c.stray_region) state.region_map[NROWS - 1][3] = PROTECTED_BASE + N_REGIONS;
  for (const auto& [row, col] : c.unplaceable) {
    state.region_map[row][col] = 0;
    state.cover_map[row][col] = 1;  // staticity below 1: not kept
    for (int k = 0; k < N_COVER; ++k)
      state.prob_map[CODES[k]][row][col] = std::numeric_limits<float>::quiet_NaN();
  }
}

// Demands off the present areas, so that the cells keep moving.
void Set_demands(ModelState& state, const AreaCase& c) {
  int present[MAX_REGIONS][MAX_COVER] = {};
  for (int r = 0; r < N_REGIONS; ++r) state.cells_in_region[r] = 0;
  for (int row = 0; row < NROWS; ++row) {
    for (int col = 0; col < NCOLS; ++col) {
      const int region = Region_of(state.region_map[row][col]);
      if (region < 0 || region >= N_REGIONS) continue;
      ++state.cells_in_region[region];
      ++present[c.region_switch == 1 ? region : 0][state.cover_map[row][col]];
    }
  }
  for (int r = 0; r < N_REGIONS; ++r) {
    for (int k = 0; k < N_COVER; ++k) {
      const double factor = (k + r) % 2 == 0 ? 0.8 : 1.25;
      state.demand[r][CODES[k]] = present[r][k] * 0.1 * factor;
    }
  }
}

// The whole study area, alike for every seed's side.
void Set_up_study_area(ModelState& state, RunLog& log, const AreaCase& c) {
  Set_parameters(state, c);
  Make_mat(state, log);
  std::mt19937 gen(c.seed);
  Draw_cells(state, gen);
  Place_special_cells(state, c);
  Set_demands(state, c);
  Reset_iteration(state);
  state.random.seed(c.seed);
}

// What a pass leaves, on one side.
struct PassRecord {
  std::vector<std::int32_t> alloc;  // the own rows of each allocation grid, by position
  std::vector<float> iter;          // by set, then position
  float max_dev = 0;
  float total_dev = 0;
  int iterbar_value = 0;
  std::vector<double> areas;  // of the year report, by set, then position
  std::mt19937 random;
  // The prepared pass ran, and counted the areas.
  bool prepared = false;
  bool counted = false;
  int status = NOT_ENDED;
  std::string reason;
};

bool operator==(const PassRecord& a, const PassRecord& b) {
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  const auto same_floats = [&](const std::vector<float>& x, const std::vector<float>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [&](float u, float v) { return bits(u) == bits(v); });
  };
  const bool same_areas = std::equal(
      a.areas.begin(), a.areas.end(), b.areas.begin(), b.areas.end(), [](double u, double v) {
        return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
      });
  return a.alloc == b.alloc && same_floats(a.iter, b.iter) && bits(a.max_dev) == bits(b.max_dev) &&
         bits(a.total_dev) == bits(b.total_dev) && a.iterbar_value == b.iterbar_value &&
         same_areas && a.random == b.random && a.prepared == b.prepared && a.counted == b.counted &&
         a.status == b.status && a.reason == b.reason;
}

void PrintTo(const PassRecord& r, std::ostream* os) {
  *os << "prepared " << r.prepared << ", counted " << r.counted << ", status " << r.status << " ("
      << r.reason << "), max_dev " << r.max_dev << ", total_dev " << r.total_dev << ", iter";
  for (float v : r.iter) *os << ' ' << v;
  *os << ", areas";
  for (double v : r.areas) *os << ' ' << v;
}

void Record_own_rows(const ModelState& state, int first, int end, PassRecord& record) {
  for (int k = 0; k < N_COVER; ++k) {
    const IntGrid& grid = state.alloc_map[CODES[k]];
    record.alloc.insert(record.alloc.end(), grid[first], grid[end]);
  }
}

void Record_results(ModelState& state, PassRecord& record) {
  Areas areas;
  Allocated_areas(state, areas);
  for (int r = 0; r < Iteration_sets(state); ++r) {
    for (int k = 0; k < N_COVER; ++k) {
      record.iter.push_back(state.iter[r][CODES[k]]);
      record.areas.push_back(areas[r][CODES[k]]);
    }
  }
  record.max_dev = state.max_dev;
  record.total_dev = state.total_dev;
  record.iterbar_value = state.iterbar_value;
  record.random = state.random;
  const AllocationPlan* plan = state.allocation_plan.get();
  record.prepared = plan != nullptr && plan->applies && plan->last_pass == state.iteration;
  record.counted = record.prepared && plan->counts_apply;
}

// The passes of a year until one ends the run, with the allocation of the
// own rows, grid rows [local_first, local_first + rows).
std::vector<PassRecord> Run_passes(ModelState& state, RunLog& log, Form form, int local_first,
                                   int rows) {
  std::vector<PassRecord> records;
  for (int pass = 1; pass <= PASSES; ++pass) {
    PassRecord& record = records.emplace_back();
    ++state.iteration;
    try {
      if (form == Form::prepared) {
        Allocate(state, log);
        Compare_demand(state, log);
      } else {
        Allocate_reference(state, log);
        Compare_demand_reference(state, log);
      }
      Record_results(state, record);
      Record_own_rows(state, local_first, local_first + rows, record);
    } catch (const RunError& error) {
      // The grids stay as far as each side got: no one reads them again.
      record.status = error.status;
      record.reason = error.what();
      break;
    }
  }
  return records;
}

struct Side {
  std::vector<PassRecord> passes;
  std::string log;
};

Side One_process(const AreaCase& c, Form form, const RowBlock& own) {
  RunContext run;
  Set_up_study_area(run.state, run.log, c);
  run.log.Open("one.fil", ".");
  Side side;
  // Each pass recorded whole, then cut to a part's own rows below.
  side.passes = Run_passes(run.state, run.log, form, own.first, own.end - own.first);
  run.log.Close();
  side.log = Read_file("one.fil");
  return side;
}

std::vector<Side> In_parts(const AreaCase& c, Form form, int n_parts) {
  const std::vector<RowBlock> own = Own_rows_of(n_parts);
  std::vector<Side> sides(n_parts);
  ThreadParts parts(n_parts);
  parts.Run_each([&](int p) {
    RunContext run;
    Set_up_study_area(run.state, run.log, c);
    const HeldRows held = Held_rows(own[p]);
    Keep_held_rows(run.state, held, parts.Of(p));
    const std::string log = "part" + std::to_string(p) + ".fil";
    run.log.Open(log, ".");
    sides[p].passes =
        Run_passes(run.state, run.log, form, held.Own_first_local(), held.own_end - held.own_first);
    run.log.Close();
    sides[p].log = Read_file(log);
  });
  return sides;
}

std::string Form_name(Form form) { return form == Form::prepared ? "Prepared" : "Plain"; }

class PassInParts : public TempDirTest,
                    public ::testing::WithParamInterface<std::tuple<AreaCase, Form, int>> {};

TEST_P(PassInParts, EveryPartMatchesOneProcessPassAfterPass) {
  const auto& [c, form, n_parts] = GetParam();
  const std::vector<Side> parts = In_parts(c, form, n_parts);
  const std::vector<RowBlock> own = Own_rows_of(n_parts);
  for (int p = 0; p < n_parts; ++p) {
    const Side one = One_process(c, form, own[p]);
    ASSERT_EQ(parts[p].passes.size(), one.passes.size()) << "part " << p;
    for (std::size_t pass = 0; pass < one.passes.size(); ++pass)
      ASSERT_EQ(parts[p].passes[pass], one.passes[pass]) << "part " << p << ", pass " << pass + 1;
    EXPECT_EQ(parts[p].log, one.log) << "part " << p;
  }
  // The study area is one whose cells move and, with unplaceable cells,
  // one that ends at its first pass.
  const Side whole = One_process(c, form, {0, NROWS});
  if (c.unplaceable.empty()) {
    EXPECT_NE(whole.passes.front().alloc, whole.passes.back().alloc);
    EXPECT_EQ(whole.passes.back().prepared, form == Form::prepared);
    EXPECT_EQ(whole.passes.back().counted, form == Form::prepared && !c.stray_region);
  } else {
    ASSERT_EQ(whole.passes.size(), 1u);
    EXPECT_EQ(whole.passes[0].status, EXIT_FATAL);
    const auto& [row, col] = c.unplaceable.back();  // met first
    const std::string place =
        "at row " + std::to_string(row) + ", column " + std::to_string(col) + " is nan";
    EXPECT_NE(whole.passes[0].reason.find(place), std::string::npos) << whole.passes[0].reason;
  }
}

std::string Case_name(const ::testing::TestParamInfo<std::tuple<AreaCase, Form, int>>& info) {
  const auto& [c, form, n_parts] = info.param;
  return std::string(c.name) + Form_name(form) + "In" + std::to_string(n_parts);
}

INSTANTIATE_TEST_SUITE_P(
    SmallStudyAreas, PassInParts,
    ::testing::Combine(
        ::testing::Values(
            AreaCase{.name = "OneSet", .seed = 31},
            AreaCase{.name = "RegionsTakenApart", .seed = 32, .region_switch = 1},
            AreaCase{.name = "RegionsTakenApartFastSolver",
                     .seed = 33,
                     .region_switch = 1,
                     .solver = Solver::fast},
            AreaCase{.name = "LargeAbsoluteMode", .seed = 34, .iteration_mode = 1, .large = true},
            AreaCase{.name = "CountsOfOnePartNotByThePass",
                     .seed = 35,
                     .region_switch = 1,
                     .stray_region = true},
            AreaCase{.name = "CountsOfOnePartNotByThePassLarge",
                     .seed = 36,
                     .region_switch = 1,
                     .large = true,
                     .stray_region = true},
            // Row 9 is the last part's; row 5 the first's of two, the
            // second's of three, and it comes first.
            AreaCase{.name = "UnplaceableCell", .seed = 37, .unplaceable = {{9, 11}}},
            AreaCase{.name = "UnplaceableCellsOfTwoParts",
                     .seed = 38,
                     .region_switch = 1,
                     .unplaceable = {{9, 2}, {5, 14}}}),
        ::testing::Values(Form::prepared, Form::plain), ::testing::Values(1, 2, 3)),
    Case_name);

// The address space the process has taken, in bytes; 0 when unknown.
rlim_t Address_space_taken() {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

class PassInPartsMemory : public TempDirTest {};

// The year's sorting of the cells takes the pass's largest blocks of
// memory: a part without room for its own ends every part as one process
// ends, and no part waits for it.
TEST_F(PassInPartsMemory, APartWithoutRoomToSortItsCellsEndsEveryPart) {
#ifdef TERVANO_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory leaves no address-space limit to set";
#endif
  const ChildEnd end = Run_in_child(
      [] {
        constexpr int PARTS = 3;
        constexpr int ROWS = 1000;
        constexpr int COLS = 4000;
        // The last part owns nearly every row, and so nearly every open
        // cell: its blocks take a hundred megabytes, more than the heap of
        // a thread holds in reserve; the others' take kilobytes.
        const RowBlock own[PARTS] = {{0, 1}, {1, 2}, {2, ROWS}};
        // Blocks of a megabyte and more are mapped on their own, so that
        // they meet the limit whatever the heap holds free.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        ThreadParts parts(PARTS);
        std::vector<int> status(PARTS, NOT_ENDED);
        std::vector<std::string> reasons(PARTS);
        parts.Run_each([&](int p) {
          RunContext run;
          ModelState& state = run.state;
          Set_parameters(state, AreaCase{.name = "Wide", .seed = 1});
          state.nrows = ROWS;
          state.ncols = COLS;
          // Grids of the held rows alone; every cell open: region 0, present
          // type at position 0 (not kept).
          state.held = Held_rows(own[p], ROWS);
          state.parts = &parts.Of(p);
          Make_mat(state, run.log);
          int meeting = 0;
          parts.Of(p).Sum_counts(&meeting, 1);  // every part has its grids
          if (p == 0) Limit_memory(Address_space_taken() + (4 << 20));
          parts.Of(p).Sum_counts(&meeting, 1);
          ++state.iteration;
          try {
            Allocate(state, run.log);
          } catch (const RunError& error) {
            status[p] = error.status;
            reasons[p] = error.what();
          }
        });
        for (int p = 0; p < PARTS; ++p) {
          if (status[p] != EXIT_FATAL) return 10 + p;
          if (reasons[p] != reasons[0]) return 20 + p;
        }
        return reasons[0].find("out of memory") == std::string::npos ? 30 : 0;
      },
      20);
  EXPECT_EQ(end.status, 0) << end.Describe();
}

}  // namespace
}  // namespace tervano::testing
