// The split of a grid's rows into parts of about the same number of
// allocatable cells, the cells whose allocation the pass works on.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/cell_parts.h"

namespace tervano::distributed {

// parts blocks of whole rows, in row order, covering every row; part p
// begins at the first row before which at least p / parts of the
// allocatable cells lie. A grid without allocatable cells is split by rows.
std::vector<RowBlock> Split_rows(const std::int32_t* region, int nrows, int ncols, int parts);

}  // namespace tervano::distributed
