// What the tools take from a run directory through the model's own
// readers: the main parameters of "main.1", and the neighbourhood grids
// as a run computes them from a land-cover map. A fault that would end a
// run is thrown as std::runtime_error with the model's message.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "state/main_parameters.h"

namespace tervano::analysis {

// Reads "main.1" of the current directory with the large capacities.
MainParameters Read_main_parameters();

// The neighbourhood grid of every cover type (row-major, nrows x ncols,
// -9999 on no-data cells), computed by the model from the land-cover map
// "cov_all.<index>", the region file and "neighmat.txt", as in the year
// that starts from that map.
std::vector<std::vector<float>> Neighbourhood_grids(int cover_index,
                                                    const std::string& region_file);

// The names of the cover types from "classes.csv" in the current
// directory, when there is one; a file that cannot be read gives no names
// and a warning in `problem`.
std::map<int, std::string> Read_type_names(std::string& problem);

}  // namespace tervano::analysis
