// The split of a grid's rows into parts of about the same number of
// allocatable cells, the cells whose allocation the pass works on.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/cell_parts.h"

namespace tervano::distributed {

// The split of model/engine/row_split.h for the allocatable cells of a
// whole region map.
std::vector<RowBlock> Split_rows(const std::int32_t* region, int nrows, int ncols, int parts);

}  // namespace tervano::distributed
