// Readers of the input files. Each works on the run's record, reading from
// its folders and logging to its log.
#pragma once

#include <vector>

#include "run/run_context.h"

namespace tervano {

void Read_main(RunContext& run);              // "main.1", once per run, echoed to the log
void Read_initial_ages(RunContext& run);      // "age.0" into the age map
void Read_cover(RunContext& run);             // "cov_all.%d" of year - 1, and the type shares
void Read_factors(RunContext& run);           // every "sc1gr%d.fil", once per run
void Update_drivers(RunContext& run);         // the changing factors' yearly files
void Read_locspec(RunContext& run);           // "locspec%d.fil"
void Read_regression(RunContext& run);        // "alloc1.reg"
void Read_neigh_regression(RunContext& run);  // "alloc2.reg"
void Read_allow(RunContext& run);             // "allow.txt"
void Read_region(RunContext& run);            // the chosen region file
void Read_demand(RunContext& run);            // the demand scenario and "demand.%d"

// The steps of Read_cover and Read_region after the grid is read: the
// shares of the cover types in cover_map (logged); the region map's codes,
// the cells of each region (logged) and the year's cover types in it.
void Set_cover_shares(RunContext& run);
void Check_region_map(RunContext& run);

// The cells of each row of the region file whose value is an allocatable
// region code, summed over the run's parts (each counts its share of the
// file's bytes); before the rows are split. Quiet: a missing file, a value
// that is no integer and a grid of the wrong length count as no cells.
std::vector<long long> Allocatable_cells_by_row(RunContext& run);

}  // namespace tervano
