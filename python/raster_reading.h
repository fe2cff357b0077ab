// Rasters that are no text grid of the run (GeoTIFF and any other raster
// GDAL reads): the first band's values and the grid's frame.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tervano::python {

struct RasterFrame {
  long long nrows = 0;
  long long ncols = 0;
  // The lower-left corner and the cell size; none for a raster without
  // georeferencing, the cell size none for cells that are not square or a
  // rotated grid.
  std::optional<double> xll;
  std::optional<double> yll;
  std::optional<double> cellsize;
  std::optional<double> nodata;
  std::string crs;  // ESRI WKT, as a .prj holds it; "" when the raster has none
};

struct Raster {
  RasterFrame frame;
  // Whole-number bands of at most 32 bits that fit int32 as int32, every
  // other band as float32.
  std::variant<std::vector<int>, std::vector<float>> values;
};

// Throws std::runtime_error naming the file when GDAL cannot read it.
Raster Read_raster(const std::string& file);

// The start of the file is a keyword header of a text grid ("ncols ...").
bool Starts_as_text_grid(const std::string& file);

}  // namespace tervano::python
