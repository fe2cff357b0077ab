// What the ensemble's summaries take from the study folder, once: the
// shape and header of the run's maps, the listed cover types, the initial
// map, the iteration set of every cell (the regions the log's areas are
// counted by), the demand scenario and the coordinate system's sidecar.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "input/text_grid.h"
#include "output/grid_writer.h"
#include "state/main_parameters.h"

namespace tervano::ensemble {

// A cell's type as the summaries keep it: the position of its code among
// main.1's cover codes, or one of these.
inline constexpr std::uint8_t NOT_LISTED = 254;  // a value that is no listed code
inline constexpr std::uint8_t NO_DATA_CELL = 255;

struct StudyFrame {
  MainParameters main;
  std::vector<int> cover_codes;         // main.1's order: the order of every table
  std::optional<GridPlacement> header;  // the maps' six lines (output switch > 0)
  GridRequest request;                  // how a map of the run is read
  std::vector<std::uint8_t> initial;    // cov_all.0, as type positions
  std::vector<int> cell_set;            // the iteration set of each cell, -1 for none
  int sets = 1;                         // regions apart (region switch 1) or one
  // The demanded area by year index, set and type position (NaN where the
  // scenario names no such type).
  std::vector<std::vector<std::vector<double>>> demand;
  std::optional<std::filesystem::path> prj;  // the study folder's cov_all.prj

  long long Cells() const { return static_cast<long long>(main.nrows) * main.ncols; }
  int Types() const { return static_cast<int>(cover_codes.size()); }
  int Last_year() const { return main.Years(); }
  // The type positions of a map's values.
  std::vector<std::uint8_t> Positions(const std::vector<int>& values) const;
};

// Reads main.1, cov_all.0, the region file and the demand scenario of the
// study folder. Throws std::runtime_error naming the file and the fault.
StudyFrame Read_study_frame(const std::filesystem::path& study_folder,
                            const std::string& demand_file, const std::string& region_file);

// A map of the run, read whole at the run's shape and header rule.
std::vector<int> Read_run_map(const std::filesystem::path& file, const StudyFrame& frame);

}  // namespace tervano::ensemble
