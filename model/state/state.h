// The record of a simulation run and its grids: one per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "state/main_parameters.h"
#include "state/parts_stop.h"
#include "state/solver.h"

namespace tervano {

// Capacities of a run. The classic ones hold unless the run is started
// with the large study area option; the large ones bound what a run may
// ask for, and every table and grid is then sized by the run's own counts.
struct Capacities {
  int cover;          // cover types
  int regions;        // regions (the protected codes -9998 + r stay below -9900)
  int factors;        // n_factors
  int total_factors;  // location factor files
  int grid_slots;     // general grid slots in use (0: as many as the run needs)
  int rows;           // 0: rows x columns bounded by cells instead
  int cols;
  long long cells;   // rows x columns, taken in 64 bits
  int changing;      // changing drivers
  int terms;         // regression terms per region and type
  int demand_years;  // last year of a demand scenario

  bool Grid_exceeded(long long nrows, long long ncols) const {
    return rows > 0 ? nrows > rows || ncols > cols : nrows * ncols > cells;
  }
  // grid_slots 0: as many as the run needs.
  bool Slots_exceeded(long long needed) const { return grid_slots > 0 && needed > grid_slots; }
};
inline constexpr Capacities CLASSIC_CAPACITIES = {5,   1,           12, 16, 16, 108,
                                                  128, 108LL * 128, 12, 12, 100};
inline constexpr Capacities LARGE_CAPACITIES = {64, 98,         1024, 1024, 0,   0,
                                                0,  2147483647, 1024, 1024, 1000};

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

// A raster of nrows x ncols 4-byte cells addressed [row][column], the rows
// back to back in one block.
template <class Cell>
class Grid {
 public:
  Cell* operator[](int row) { return cells_.get() + static_cast<std::size_t>(row) * cols_; }
  const Cell* operator[](int row) const {
    return cells_.get() + static_cast<std::size_t>(row) * cols_;
  }
  Cell* data() { return cells_.get(); }
  const Cell* data() const { return cells_.get(); }
  std::size_t size() const { return size_; }
  // Cells from the start of one row to the start of the next.
  std::size_t columns() const { return cols_; }
  bool allocated() const { return cells_ != nullptr; }
  // Zero-filled allocation; throws std::bad_alloc when memory is exhausted.
  // calloc leaves fresh pages untouched until they are written.
  void allocate(int rows, int cols) {
    release();
    const std::size_t size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    Cell* cells = static_cast<Cell*>(std::calloc(size == 0 ? 1 : size, sizeof(Cell)));
    if (cells == nullptr) throw std::bad_alloc();
    cells_.reset(cells);
    cols_ = cols;
    size_ = size;
  }
  void release() {
    cells_.reset();
    cols_ = 0;
    size_ = 0;
  }

 private:
  struct Free {
    void operator()(Cell* cells) const { std::free(cells); }
  };
  std::unique_ptr<Cell, Free> cells_;
  std::size_t cols_ = 0;
  std::size_t size_ = 0;
};

// A table addressed [region][cover type], with room for the run's regions
// (one until Read_main has sized it) and MAX_COVER types per region.
template <class Value>
class RegionTable {
 public:
  RegionTable() : values_(MAX_COVER) {}
  Value* operator[](int region) {
    return values_.data() + static_cast<std::size_t>(region) * MAX_COVER;
  }
  const Value* operator[](int region) const {
    return values_.data() + static_cast<std::size_t>(region) * MAX_COVER;
  }
  int regions() const { return static_cast<int>(values_.size() / MAX_COVER); }
  void Resize(int regions) { values_.resize(static_cast<std::size_t>(regions) * MAX_COVER); }
  bool operator==(const RegionTable&) const = default;

 private:
  std::vector<Value> values_;
};

// The terms of a regression equation per region and type, [region][type][term].
template <class Value>
using TermTable = RegionTable<std::vector<Value>>;

using RealGrid = Grid<float>;
using IntGrid = Grid<std::int32_t>;

// The allocation pass as prepared for a year's inputs (model/engine).
struct AllocationPlan;
// The helper threads of the parallel steps (model/engine).
class HelperThreads;

// The fast solver's knowledge of the year's passes (model/engine).
struct FastSolver;
// This process's part of a study area run over several (model/engine).
class CellParts;

// The form of the pass's inner loop: the fastest this processor runs, or
// one of the others, which give the same bits.
enum class PassKernel { fastest, portable, avx2, avx512 };

// The rows of the study area that this process holds, as rows of the
// whole grid: every row; or, in a run in parts, the part's own rows and
// around them the rows that its neighbourhood windows read (its halo).
// Every grid holds these rows only: the study area's row `first` is the
// grids' row 0.
struct HeldRows {
  int first = 0;  // held rows [first, end)
  int end = 0;
  int own_first = 0;  // own rows [own_first, own_end): allocated, counted and written
  int own_end = 0;
  // The rows are split over the run's parts: each part allocates, counts,
  // checks and writes its own rows, and the parts add up their counts.
  bool split = false;
  int Count() const { return end - first; }
  // The own rows as rows of the grids.
  int Own_first_local() const { return own_first - first; }
  int Own_end_local() const { return own_end - first; }
};

// The main parameters are its own: Read_main sets them.
struct ModelState : MainParameters {
  // Settings of the run request: the large study area capacities, and the
  // threads of the parallel steps (0: one per core).
  bool large = false;
  int threads = 0;
  // How the iteration variables move between passes.
  Solver solver = Solver::classic;
  // The request gave the generator its seed: history mode 2 keeps it.
  bool seeded_by_request = false;
  // The request's reading of the clock for history mode 2 (none: the
  // clock is read).
  std::optional<std::uint32_t> clock_seed;

  // Tables read from the other input files.
  RegionTable<double> loc_const;
  RegionTable<int> loc_nterms;
  TermTable<int> loc_factor;
  TermTable<float> loc_coef;
  RegionTable<double> nbh_const;
  RegionTable<int> nbh_nterms;
  TermTable<int> nbh_factor;
  TermTable<float> nbh_coef;
  int allow[MAX_COVER][MAX_COVER] = {};
  int cells_in_region[MAX_REGIONS] = {};
  RegionTable<double> demand;
  RegionTable<int> demand_direction;
  int n_unchanged[MAX_REGIONS] = {};
  RegionTable<float> demand_scale;
  // The demand scenario's last year index once this run has split it, -1
  // before: a yearly demand file past it is none of this run's.
  int demand_last_year = -1;
  float fraction[MAX_COVER] = {};      // by cover type number
  float neigh_weight[MAX_COVER] = {};  // by position in cover_codes

  // Iteration and run status.
  int year = 0;
  int iteration = 0;
  RegionTable<float> iter;
  float max_dev = 0;
  float total_dev = 0;
  int iterbar_value = 0;
  int year_percent = 0;
  int prob_only = 0;
  std::string region_file_name;
  std::string demand_file_name;
  std::string regression_file_name = "alloc1.reg";  // the location regression

  // The grids, nrows x ncols each: the general slots in use, and one
  // probability and one allocation grid per cover type.
  std::vector<RealGrid> grids;
  std::vector<RealGrid> prob_map;
  std::vector<IntGrid> alloc_map;
  IntGrid cover_map;
  IntGrid region_map;
  IntGrid age_map;

  // The run's random number generator: seeded 5489 at the start of every
  // run (the generator's default) or with the request's seed, reseeded
  // from the clock by history mode 2 when the request gave none. One draw
  // is one 32-bit output.
  std::mt19937 random;

  // The allocation pass prepared at the first pass of a year, with the
  // cell counts of its last pass; dropped with the record.
  std::shared_ptr<AllocationPlan> allocation_plan;
  PassKernel pass_kernel = PassKernel::fastest;
  // The helper threads, started for the run's first parallel step and kept
  // for the others; dropped with the record.
  std::shared_ptr<HelperThreads> helpers;
  // The fast solver's slopes and last pass, started afresh every year.
  std::shared_ptr<FastSolver> fast_solver;
  // The rows this process allocates and the exchanges with the other
  // parts; null (the usual run) allocates every row.
  CellParts* parts = nullptr;
  // A stop asked of any part, agreed by every part.
  PartsStop stop;
  // The rows of the study area the grids hold (every row without parts).
  HeldRows held;
  // The allocatable cells of each row of the study area that the split
  // balanced (empty without a split): what a part's memory is checked by.
  std::vector<long long> allocatable_by_row;
};

// Every row of the study area, all of them own.
inline HeldRows Every_row(const ModelState& state) {
  return {0, state.nrows, 0, state.nrows, false};
}

// The parts that share the study area's rows with this process, or null
// when it holds and owns every row (also a run in parts whose rows are not
// split): what is counted, checked or written over the own rows goes
// through them.
inline CellParts* Row_parts(const ModelState& state) {
  return state.held.split ? state.parts : nullptr;
}

// The capacities of the run of this record.
inline const Capacities& Run_capacities(const ModelState& state) {
  return state.large ? LARGE_CAPACITIES : CLASSIC_CAPACITIES;
}

// The slot plan of the general grids: the location factors first, then the
// neighbourhood grid of each type while the neighbourhood functions are on,
// then the location-specific addition of each type.
inline int Neighbourhood_slot(const ModelState& state, int type) {
  return state.n_total_factors + type;
}
inline int Locspec_slot(const ModelState& state, int type) {
  return (state.neigh_switch > 0 ? Neighbourhood_slot(state, state.n_cover)
                                 : state.n_total_factors) +
         type;
}

// The general grid slots the run uses.
inline int Slots_in_use(const ModelState& state) {
  return state.n_total_factors + (state.neigh_switch > 0 ? state.n_cover : 0) +
         (state.locspec_switch > 0 ? state.n_cover : 0);
}

// Number of iteration sets (regions taken apart) of the demand comparison.
inline int Iteration_sets(const ModelState& state) {
  return state.region_switch == 1 ? state.n_regions : 1;
}

class RunLog;

// The grids for the run's counts, every cell 0. Memory that runs out ends
// the run with "Make_mat out of memory".
void Make_mat(ModelState& state, RunLog& log);
[[noreturn]] void Out_of_memory(RunLog& log);
void Free_mat(ModelState& state);

}  // namespace tervano
