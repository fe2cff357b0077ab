// The one process-wide record of a simulation run and its grids.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace tervano {

// Fixed capacities of the record.
inline constexpr int MAX_COVER = 5;
inline constexpr int MAX_REGIONS = 1;
inline constexpr int MAX_FACTORS = 12;
inline constexpr int MAX_SLOTS = 16;
inline constexpr int MAX_ROWS = 108;
inline constexpr int MAX_COLS = 128;
inline constexpr int MAX_CHANGING = 12;
inline constexpr int MAX_TERMS = 12;
inline constexpr int MAX_DEMAND_YEARS = 101;

// Cell codes shared by every grid and the region map.
inline constexpr int NODATA = -9999;
inline constexpr int PROTECTED_BASE = -9998;                   // protected cell of region 0
inline constexpr int PROTECTED_LIMIT = -9900;                  // protected codes lie below it
inline constexpr int FIRST_ALLOCATABLE = PROTECTED_LIMIT + 1;  // allocated by the full choice

inline bool Is_protected(int region_value) {
  return region_value >= PROTECTED_BASE && region_value < PROTECTED_LIMIT;
}

// The region a region value counts for: a protected code counts for the
// region it protects; no data gives a negative number.
inline int Region_of(int region_value) {
  return region_value < PROTECTED_LIMIT ? region_value - PROTECTED_BASE : region_value;
}

// A full-size raster of 4-byte cells addressed [row][column]. Only the first
// nrows rows and ncols columns are used. The rows lie back to back, so a
// whole grid is one block of MAX_ROWS * MAX_COLS cells.
template <class Cell>
class Grid {
 public:
  Cell* operator[](int row) { return cells_.get() + row * MAX_COLS; }
  const Cell* operator[](int row) const { return cells_.get() + row * MAX_COLS; }
  Cell* data() { return cells_.get(); }
  const Cell* data() const { return cells_.get(); }
  bool allocated() const { return cells_ != nullptr; }
  // Zero-filled allocation; throws std::bad_alloc when memory is exhausted.
  void allocate() { cells_.reset(new Cell[MAX_ROWS * MAX_COLS]()); }
  void release() { cells_.reset(); }

 private:
  std::unique_ptr<Cell[]> cells_;
};

using RealGrid = Grid<float>;
using IntGrid = Grid<std::int32_t>;

// The allocation pass as prepared for a year's inputs (model/engine).
struct AllocationPlan;

struct ModelState {
  // Main parameters, set by Read_main.
  int n_cover = 0;
  int n_regions = 0;
  int n_factors = 0;
  int n_total_factors = 0;
  int nrows = 0;
  int ncols = 0;
  float cellsize = 0;
  float xll = 0;
  float yll = 0;
  float gridsize = 0;
  int cover_codes[MAX_COVER] = {};
  float staticity[MAX_COVER] = {};  // by cover type number
  int iteration_mode = 0;
  float max_avg_diff = 0;
  float max_ind_diff = 0;
  int start_year = 0;
  int end_year = 0;
  int n_changing = 0;
  int changing_drivers[MAX_CHANGING] = {};
  int output_switch = 0;
  int region_switch = 0;
  int history_mode = 0;
  int max_age = 0;
  int neigh_switch = 0;
  int locspec_switch = 0;
  float locspec_weight[MAX_COVER] = {};  // by position in cover_codes

  // Tables read from the other input files.
  double loc_const[MAX_REGIONS][MAX_COVER] = {};
  int loc_nterms[MAX_REGIONS][MAX_COVER] = {};
  int loc_factor[MAX_REGIONS][MAX_COVER][MAX_TERMS] = {};
  float loc_coef[MAX_REGIONS][MAX_COVER][MAX_TERMS] = {};
  double nbh_const[MAX_REGIONS][MAX_COVER] = {};
  int nbh_nterms[MAX_REGIONS][MAX_COVER] = {};
  int nbh_factor[MAX_REGIONS][MAX_COVER][MAX_TERMS] = {};
  float nbh_coef[MAX_REGIONS][MAX_COVER][MAX_TERMS] = {};
  int allow[MAX_COVER][MAX_COVER] = {};
  int cells_in_region[MAX_REGIONS] = {};
  double demand[MAX_REGIONS][MAX_COVER] = {};
  int demand_direction[MAX_REGIONS][MAX_COVER] = {};
  int n_unchanged[MAX_REGIONS] = {};
  float demand_scale[MAX_REGIONS][MAX_COVER] = {};
  float fraction[MAX_COVER] = {};      // by cover type number
  float neigh_weight[MAX_COVER] = {};  // by position in cover_codes

  // Iteration and run status.
  int year = 0;
  int iteration = 0;
  float iter[MAX_REGIONS][MAX_COVER] = {};
  float max_dev = 0;
  float total_dev = 0;
  int iterbar_value = 0;
  int year_percent = 0;
  int prob_only = 0;
  std::FILE* log_file = nullptr;
  std::string edit_file_name;
  std::string region_file_name;
  std::string demand_file_name;

  // The 29 grids.
  RealGrid grids[MAX_SLOTS];
  RealGrid prob_map[MAX_COVER];
  IntGrid alloc_map[MAX_COVER];
  IntGrid cover_map;
  IntGrid region_map;
  IntGrid age_map;

  // The process's random number generator: seeded 5489 at start (the
  // generator's default), continued across runs, reseeded from the clock
  // by history mode 2. One draw is one 32-bit output.
  std::mt19937 random;

  // The allocation pass prepared at the first pass of a year, with the
  // cell counts of its last pass; dropped with the record.
  std::shared_ptr<AllocationPlan> allocation_plan;

  // Requests from the front end: a run under way (a second request is then
  // ignored) and whether the window has been activated before.
  bool run_in_progress = false;
  bool activated_before = false;
};

// The one instance, alive for the whole process.
extern ModelState state;

// The slot plan of the general grids: the location factors first, then the
// neighbourhood grid of each type while the neighbourhood functions are on,
// then the location-specific addition of each type.
inline int Neighbourhood_slot(int type) { return state.n_total_factors + type; }
inline int Locspec_slot(int type) {
  return (state.neigh_switch > 0 ? Neighbourhood_slot(state.n_cover) : state.n_total_factors) +
         type;
}

// Number of iteration sets (regions taken apart) of the demand comparison.
inline int Iteration_sets() { return state.region_switch == 1 ? state.n_regions : 1; }

// A fresh record, as at process start (for tests that run many runs).
void Reset_state();

void Make_mat();
void Free_mat();

}  // namespace tervano
