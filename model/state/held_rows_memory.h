// The memory of a part of a run in parts: what the grids of its held rows
// and its allocation pass need, what this process can have, and how many
// parts a study area needs for its largest part to fit. A part that can
// see that its rows will not fit ends every part before its grids are made.
#pragma once

#include <string>
#include <vector>

#include "engine/cell_parts.h"
#include "state/state.h"

namespace tervano {

class RunLog;

// What a part's rows cost: 4 bytes a cell in each of the run's grids, and
// the prepared allocation pass of the year over its own rows, 4 bytes a
// type and 13 more per open cell, 5 per other cell.
struct RowCosts {
  long long grids = 0;
  int ncols = 0;
  int n_cover = 0;
};

// The grids Make_mat makes for the run: the general slots in use, a
// probability and an allocation grid per cover type, and the cover,
// region and age maps.
long long Grids_of_run(const ModelState& state);
RowCosts Row_costs_of_run(const ModelState& state);

// The bytes of the held rows with open_cells open cells in their own rows.
long long Bytes_of_rows(const RowCosts& costs, const HeldRows& rows, long long open_cells);

// The numbers of parts tried past the fewest that could fit (the whole
// over what a part can have): a failing run does not wait for the search.
inline constexpr int PARTS_TRIED = 4096;

// The smallest number of parts whose largest part needs no more than
// can_have bytes (found); or, when none up to the last tried does (not
// found), that last number, 0 when it was a part per row: no number can.
struct PartsNeeded {
  int parts = 1;
  bool found = true;
};
PartsNeeded Parts_needed(const std::vector<long long>& allocatable_by_row, int halo,
                         const RowCosts& costs, long long can_have);

// The bytes this process can have: the least of what its address-space
// limit leaves, and of what its memory group's limit and the machine's
// available memory leave to each of the parts_on_machine processes that
// share them. LLONG_MAX when nothing limits it.
long long Memory_this_process_can_have(int parts_on_machine);

// The message of a part whose rows need more than it can have.
std::string Rows_do_not_fit(int part, long long needs, long long can_have, PartsNeeded needed);

// This part's fault when its held rows need more than can_have bytes (at
// its first own cell), or none.
PartFault Held_rows_fault(const ModelState& state, long long can_have);

// A run whose rows are split over parts: every part checks that its rows
// fit once they are split, before its grids are made, and when one part's do not, every part
// ends with that part's message (the lowest such part's). Collective. One
// process, and a run whose rows are not split, check nothing.
void Check_held_rows_fit(ModelState& state, RunLog& log);

}  // namespace tervano
