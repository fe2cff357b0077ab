// The ensemble's maps written from the counts: per type the share of the
// members holding it (frequency_<type>.<year>), the share that changed the
// cell from the initial map (change_frequency.<year>) and the Shannon
// entropy of the members' types in bits (entropy.<year>), each in the
// layout of the run's maps with values as "%11.6f" and -9999 where no
// member has data, and a .prj beside them where the study area has one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ensemble/summary/cell_counts.h"
#include "ensemble/summary/study_frame.h"

namespace tervano::ensemble {

// The value of a cell of each map, from its counts (NO_DATA without data).
float Frequency(const CellCounts& counts, int slot, int type, long long cell);
float Change_frequency(const CellCounts& counts, int slot, long long cell);
float Entropy(const CellCounts& counts, int slot, int types, long long cell);

// Writes the maps of every kept year into `out` and returns their names.
// Throws std::runtime_error when a file cannot be written.
std::vector<std::string> Write_summary_grids(const StudyFrame& frame, const CellCounts& counts,
                                             const std::vector<int>& kept_years,
                                             const std::filesystem::path& out);

}  // namespace tervano::ensemble
