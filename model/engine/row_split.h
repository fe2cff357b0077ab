// The split of a study area's rows over the parts of a run: blocks of whole
// rows with about the same number of allocatable cells, the cells the pass
// works on, and around each block the rows its neighbourhood windows read.
#pragma once

#include <vector>

#include "engine/cell_parts.h"
#include "run/run_context.h"
#include "state/state.h"

namespace tervano {

// parts blocks of whole rows, in row order, covering every row of
// allocatable_by_row (the allocatable cells of each row); part p begins at
// the first row before which at least p / parts of the allocatable cells
// lie. A grid without allocatable cells is split by rows.
std::vector<RowBlock> Split_rows(const std::vector<long long>& allocatable_by_row, int parts);

// The rows part `part` of `parts` holds: its block as its own rows, and
// halo rows on either side of them, clipped at the study area's edges.
HeldRows Held_rows_of_part(const std::vector<long long>& allocatable_by_row, int part, int parts,
                           int halo);

// The rows around a part's own rows that it holds: as many as the widest
// neighbourhood window reaches while the neighbourhood functions are on.
int Halo_rows(const ModelState& state);

// A run in parts splits the study area's rows once, before its grids are
// made: every part reads its share of the region file's allocatable cells
// by row, the parts add them up and each takes its rows of the same split
// (state.held, split); a part whose rows will not fit ends every part. A
// run without parts keeps every row.
void Split_rows_of_run(RunContext& run);

}  // namespace tervano
