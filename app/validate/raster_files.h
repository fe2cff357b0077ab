// The maps of a validation: the run's text grids (with a keyword header,
// or without one at the shape of main.1) through the model's grid reader,
// any other raster through GDAL. No data becomes -9999 (land cover) or NaN
// (probability).
#pragma once

#include <string>
#include <vector>

#include "analysis/category_maps.h"

namespace tervano::validate {

// Throws std::runtime_error naming the file and what is wrong with it.
analysis::CodeMap Read_cover_map(const std::string& file);
std::vector<float> Read_probability_map(const std::string& file, int rows, int cols);

}  // namespace tervano::validate
