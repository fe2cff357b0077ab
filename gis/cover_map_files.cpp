/*
 * Loads a land-cover or probability map into a flat vector of cells with one no-data mark for each
 * kind of map. Both public readers try the model's text grid reader first and turn to GDAL's first
 * band only when it reports a problem. That problem is kept, and is what the caller sees if GDAL
 * cannot open the file either. Each path maps its own no-data values before the cells are
 * returned.
 */
#include "cover_map_files.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "gdal_support.h"
#include "input/text_grid.h"

namespace tervano::gis {

namespace {

// The shape for a text grid without a keyword header, when one is known.
GridRequest Text_request(const std::string& file, const HeaderlessShape& shape) {
  GridRequest request;
  request.integers_as_reals = true;
  std::ifstream in(file, std::ios::binary);
  std::string start(4096, '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  // A file shorter than the buffer fills only part of it; cutting to the count read keeps the
  // padding NULs out of the header parse.
  start.resize(static_cast<std::size_t>(in.gcount()));
  // An empty shape function, or one that returns nothing, leaves the request's own header rule in
  // force.
  if (Parse_grid_header(start).lines == 0 && shape) {
    if (const std::optional<GridShape> known = shape()) {
      request.nrows = known->rows;
      request.ncols = known->cols;
      request.header = HeaderRule::none;
    }
  }
  return request;
}

struct GdalRaster {
  int rows = 0, cols = 0;
  std::vector<double> values;
  bool has_nodata = false;
  double nodata = 0;
};

// Through the GIS library's opening of a raster; false when GDAL cannot
// open the file either.
bool Read_with_gdal(const std::string& file, GdalRaster& raster) {
  Start_gdal();
  GDALDatasetUniquePtr dataset;
  try {
    dataset = Open_raster(file);
  } catch (const GisError&) {
    return false;
  }
  // A dataset without bands counts as unopened, so the caller reports the text reader's problem.
  if (dataset->GetRasterCount() < 1) return false;
  GDALRasterBand* band = dataset->GetRasterBand(1);
  raster.rows = dataset->GetRasterYSize();
  raster.cols = dataset->GetRasterXSize();
  // Widened before multiplying: 50000 rows by 50000 columns is 2500000000 cells, more than an int
  // holds.
  raster.values.resize(static_cast<std::size_t>(raster.rows) * raster.cols);
  int has_nodata = 0;
  // The value means something only when the flag is set, so the callers test has_nodata before
  // comparing with it.
  raster.nodata = band->GetNoDataValue(&has_nodata);
  raster.has_nodata = has_nodata != 0;
  // A failure here throws instead of returning false: GDAL did recognise the file, so the text
  // reader's problem would mislead.
  if (band->RasterIO(GF_Read, 0, 0, raster.cols, raster.rows, raster.values.data(), raster.cols,
                     raster.rows, GDT_Float64, 0, 0) != CE_None)
    throw std::runtime_error(file + ": GDAL could not read its first band");
  return true;
}

// A map read by the text reader, or by GDAL when that reader cannot make
// sense of the file; when neither can, the text reader's problem.
template <class Value>
bool Read_text(const std::string& file, const HeaderlessShape& shape, TextGrid<Value>& grid,
               std::string& problem) {
  if (const auto p = Read_text_grid(file, Text_request(file, shape), grid)) {
    problem = Describe(*p);
    return false;
  }
  return true;
}

// A NaN never equals itself, so a header that names NaN needs the separate test. -9999 counts as
// no data even when the header names another value.
bool Is_nodata(double value, const std::optional<double>& nodata) {
  return value == -9999 ||
         (nodata && (value == *nodata || (std::isnan(*nodata) && std::isnan(value))));
}

}  // namespace

analysis::CodeMap Read_cover_map(const std::string& file, const HeaderlessShape& shape) {
  if (!std::filesystem::exists(file))
    throw std::runtime_error("no file " + file + ": check the name");
  analysis::CodeMap map;
  TextGrid<int> grid;
  std::string problem;
  if (Read_text(file, shape, grid, problem)) {
    map.rows = static_cast<int>(grid.nrows);
    map.cols = static_cast<int>(grid.ncols);
    map.cells = std::move(grid.values);
    for (auto& v : map.cells)
      if (Is_nodata(v, grid.header.nodata)) v = analysis::NO_DATA;
    return map;
  }
  GdalRaster raster;
  if (!Read_with_gdal(file, raster)) throw std::runtime_error(problem);
  map.rows = raster.rows;
  map.cols = raster.cols;
  map.cells.reserve(raster.values.size());
  for (const double v : raster.values) {
    // No data is sorted out first because NaN, or a marker such as -3.4e38, would otherwise be
    // refused as no code. Of the rest, 3.0 becomes 3 and 2.5 throws; the 1e9 limit keeps the cast
    // within 32 bits.
    if ((raster.has_nodata && v == raster.nodata) || std::isnan(v) || v == -9999) {
      map.cells.push_back(analysis::NO_DATA);
    } else if (v != std::floor(v) || std::fabs(v) > 1e9) {
      throw std::runtime_error(file + " holds the value " + std::to_string(v) +
                               ", which is no land-cover code: give a map of integer codes");
    } else {
      map.cells.push_back(static_cast<std::int32_t>(v));
    }
  }
  return map;
}

std::vector<float> Read_probability_map(const std::string& file, int rows, int cols,
                                        const HeaderlessShape& shape) {
  if (!std::filesystem::exists(file))
    throw std::runtime_error("no file " + file + ": check the name");
  std::vector<float> values;
  long long file_rows = 0, file_cols = 0;
  TextGrid<float> grid;
  std::string problem;
  if (Read_text(file, shape, grid, problem)) {
    file_rows = grid.nrows;
    file_cols = grid.ncols;
    values = std::move(grid.values);
    for (auto& v : values)
      if (Is_nodata(v, grid.header.nodata)) v = NAN;
  } else {
    GdalRaster raster;
    if (!Read_with_gdal(file, raster)) throw std::runtime_error(problem);
    file_rows = raster.rows;
    file_cols = raster.cols;
    // A cell that is already NaN matches neither comparison and stays NaN through the cast.
    for (const double v : raster.values)
      values.push_back(
          (raster.has_nodata && v == raster.nodata) || v == -9999 ? NAN : static_cast<float>(v));
  }
  // Checked after either reader, so both kinds of file must match the caller's grid; only the
  // counts are compared, not position or cell size.
  if (file_rows != rows || file_cols != cols)
    throw std::runtime_error(file + " has " + std::to_string(file_rows) + " rows and " +
                             std::to_string(file_cols) + " columns, the maps " +
                             std::to_string(rows) + " and " + std::to_string(cols) +
                             ": compare maps of the same grid (resample one first)");
  return values;
}

}  // namespace tervano::gis
