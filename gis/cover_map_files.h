// The maps of a validation or a comparison: the run's text grids (with a
// keyword header, or without one at the shape of the run's "main.1"),
// through the model's grid reader, any other raster through GDAL. No data
// becomes -9999 (land cover) or NaN (probability).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "category_maps.h"

namespace tervano::gis {

struct GridShape {
  long long rows = 0;
  long long cols = 0;
};

// The shape of a text grid without a keyword header, asked for only when
// a file has none (the run's maps with output switch 0 or less); nothing
// when it is not known.
using HeaderlessShape = std::function<std::optional<GridShape>()>;

// Throws std::runtime_error naming the file and what is wrong with it.
analysis::CodeMap Read_cover_map(const std::string& file, const HeaderlessShape& shape);
std::vector<float> Read_probability_map(const std::string& file, int rows, int cols,
                                        const HeaderlessShape& shape);

}  // namespace tervano::gis
