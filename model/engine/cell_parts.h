// One part of a study area that is run over several processes: the rows
// whose cells this process allocates, and the two exchanges that make every
// part take the same decisions. A run without parts (the usual one) has no
// such object and allocates every row.
#pragma once

#include <cstdint>

namespace tervano {

struct ModelState;

// Rows [first, end) of a grid.
struct RowBlock {
  int first = 0;
  int end = 0;
};

class CellParts {
 public:
  virtual ~CellParts() = default;

  // This part's rows for the year's inputs (state's grids as they are at
  // the year's first pass): every part derives the same split from the
  // same inputs, and Join_rows keeps to it.
  virtual RowBlock Rows_of_year(const ModelState& state) = 0;

  // values[0..n) summed over every part, in place: integer counts only,
  // so the sum cannot depend on the number of parts. Called by every part
  // at the same point.
  virtual void Sum_counts(int* values, int n) = 0;

  // Every part's rows of a grid of ncols columns copied into the others'
  // copies, so that every part holds the whole grid.
  virtual void Join_rows(std::int32_t* grid, int ncols) = 0;
};

}  // namespace tervano
