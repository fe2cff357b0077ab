// The allocation pass prepared once a year. Within a year only the
// iteration variables change from pass to pass; everything else the pass
// reads (probabilities, present types, regions, ages, masks, conversion
// matrix, staticities, demand directions) is fixed once Calc_prob has run.
// So the first pass of a year sorts the cells once: cells whose allocation
// is fixed for the year (protected cells, cells that keep their type) and
// open cells, for which only the probabilities of the admitted candidates
// are kept. Every pass then only picks the best total of each open cell.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "state/state.h"

namespace tervano {

// A block of values aligned for whole-vector loads, reused from year to
// year (it only grows).
template <class T>
class Lanes {
 public:
  void Resize(std::size_t n) {
    if (n > capacity_) {
      const std::size_t bytes = (n * sizeof(T) + 63) / 64 * 64;
      data_.reset(static_cast<T*>(std::aligned_alloc(64, bytes)));
      if (data_ == nullptr) throw std::bad_alloc();
      capacity_ = n;
    }
  }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](std::size_t i) { return data_.get()[i]; }
  const T& operator[](std::size_t i) const { return data_.get()[i]; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> data_;
  std::size_t capacity_ = 0;
};

// Open cells are handled in groups of this many; the blocks of open cells
// are padded to a whole number of groups.
inline constexpr int OPEN_GROUP = 64;

// Choice of an open cell for which no candidate has a total above the
// impossible mark; and the mark of a cell that has had no pass yet.
inline constexpr std::uint8_t NO_CHOICE = 0xFF;
inline constexpr std::uint8_t NOT_YET_CHOSEN = 0xFE;

// What one pass needs of the open cells and gives back. The totals of
// candidates other than the present type are single(prob - iter): the
// difference of two floats rounded once to float is the same whether it is
// taken in double first or not, so it is taken in float. The present type's
// total, single(prob - iter + bonus), has two operations and is taken in
// double.
struct OpenCells {
  int n = 0;        // open cells
  int n_cover = 0;  // candidates, by position
  // The probability of each candidate, NaN where the candidate is not
  // admitted (a NaN total is never above the best one) and at the present
  // type, whose probability is present_prob.
  const float* prob[MAX_COVER] = {};
  const float* present_prob = nullptr;
  const std::int8_t* present = nullptr;    // position of the present type
  float iter[MAX_COVER] = {};              // the candidate's iteration variable
  float bonus[MAX_COVER] = {};             // staticity below 1 of the present type, else 0
  const std::uint8_t* previous = nullptr;  // the choices of the last pass
  std::uint8_t* choice = nullptr;          // this pass's choices (NO_CHOICE: none)
  std::uint16_t* changed = nullptr;        // open cells whose choice differs from the last pass
};

// The best total of every open cell: the lowest position wins a tie, a
// total of -3 or less is never chosen. Gives the number of changed cells.
using BestOfTotals = int (*)(const OpenCells&);

// The form asked for: the fastest this processor runs, unless the record
// names another one that runs here (tests compare the forms).
BestOfTotals Best_of_totals(PassKernel kernel);
// False when the processor lacks the form.
bool Pass_kernel_runs_here(PassKernel kernel);

int Best_of_totals_portable(const OpenCells& cells);
int Best_of_totals_avx2(const OpenCells& cells);
int Best_of_totals_avx512(const OpenCells& cells);

// Open cells are handed to the threads in pieces of this many (a whole
// number of groups); a study area of fewer open cells runs as one piece.
inline constexpr int OPEN_PIECE = 32768;
// A piece lists its changed cells by their place in it, in 16 bits.
static_assert(OPEN_PIECE <= 65536);

// A run of open cells of one iteration set, [begin, end) in the blocks.
struct OpenPiece {
  int begin = 0;
  int end = 0;
  int set = 0;
};

// Cell counts by iteration set and cover code.
class SetCounts {
 public:
  void Resize(int sets) { counts_.assign(static_cast<std::size_t>(sets) * MAX_COVER, 0); }
  void Clear() { std::fill(counts_.begin(), counts_.end(), 0); }
  int* operator[](int set) { return counts_.data() + static_cast<std::size_t>(set) * MAX_COVER; }
  const int* operator[](int set) const {
    return counts_.data() + static_cast<std::size_t>(set) * MAX_COVER;
  }
  int* data() { return counts_.data(); }
  int size() const { return static_cast<int>(counts_.size()); }

 private:
  std::vector<int> counts_;
};

// The flags that every part of a run adds up after the counts of a pass:
// the number of parts with an unplaced cell, and of parts asked to stop.
inline constexpr int UNPLACED_FLAG = 0;
inline constexpr int STOP_FLAG = 1;
inline constexpr int PASS_FLAGS = 2;

struct AllocationPlan {
  int last_pass = -1;    // iteration of the last pass that used the plan
  bool applies = false;  // the prepared pass covers the year's inputs
  bool written = false;  // the allocation grids hold the last pass's choices
  int n_cover = 0;
  int sets = 0;  // iteration sets
  int codes[MAX_COVER] = {};
  // The cells [first_cell, end_cell) of the grids this process allocates:
  // the whole grid, or the rows of its part when the run has parts
  // (in_parts): its own rows when they are split.
  int first_cell = 0;
  int end_cell = 0;
  bool in_parts = false;
  // Every part's cell counts of a pass, then its flags (PASS_FLAGS of
  // them: a part has an unplaced cell, a part was asked to stop):
  // exchanged once per pass.
  std::vector<int> part_totals;
  // No type's demand changes in the set: every cell keeps its type.
  std::vector<char> keep_all;

  // Open cells, in grid order within each iteration set; each set's block
  // starts on a whole group.
  Lanes<float> prob[MAX_COVER];
  Lanes<float> present_prob;
  Lanes<std::int8_t> present;
  Lanes<std::int32_t> open_cell;  // index in the grids
  float bonus[MAX_COVER] = {};
  Lanes<std::uint8_t> choice[2];  // this pass's and the last pass's choices, alternating
  int current = 0;
  Lanes<std::uint16_t> changed;  // per piece, places from the piece's begin
  std::vector<OpenPiece> pieces;
  std::vector<int> changed_in_piece;
  std::vector<int> piece_counts;  // [piece * MAX_COVER + position], the first pass's

  // Cells whose allocation is fixed for the year, and the position they
  // get (-1: none, all allocation grids 0).
  std::vector<std::int32_t> fixed_cell;
  std::vector<std::int8_t> fixed_choice;

  // The demand comparison's cell counts: fixed for the year outside the
  // open cells; complete for the pass that counted_pass names.
  bool counts_apply = false;
  SetCounts fixed_count;    // by code
  SetCounts present_count;  // open cells by present position
  SetCounts open_count;     // open cells by chosen position
  SetCounts count;          // by code
  int counted_pass = -1;

  // The area of n allocated cells is cellsize added n times in single
  // precision, as the cell-by-cell sum gives it; area_every_group[m] is
  // the sum of m * OPEN_GROUP such additions (empty in a large study area).
  float cellsize = 0;
  std::vector<float> area_every_group;
};

// Sorts the cells for the year's inputs (state's fields as they are now).
void Prepare_allocation(ModelState& state, AllocationPlan& plan);

// The areas allocated by the pass just made, by iteration set and code,
// from the cells it counted (whole cells times the cell area in a large
// study area, the single-precision sum otherwise); false when it did not
// count them.
bool Areas_of_last_pass(const ModelState& state, double areas[][MAX_COVER]);

}  // namespace tervano
