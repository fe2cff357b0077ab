/*
 * Reads a raster through GDAL into plain memory. Read_raster describes the grid first, since its
 * row and column counts size the buffer, then picks int32 or float32 from the first band's type
 * and has GDAL convert the cells. Starts_as_text_grid stands apart: it only looks at a file's
 * first bytes.
 */
#include "raster_reading.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "gdal_support.h"
#include "input/text_grid.h"

namespace tervano::python {
namespace {

// Unsigned 32-bit bands are left out, since their upper half exceeds int32; they are read as
// float32.
bool Holds_int32(GDALDataType type) {
  return type == GDT_Byte || type == GDT_Int16 || type == GDT_UInt16 || type == GDT_Int32;
}

RasterFrame Frame_of(GDALDataset& dataset, GDALRasterBand& band) {
  RasterFrame frame;
  frame.nrows = dataset.GetRasterYSize();
  frame.ncols = dataset.GetRasterXSize();
  double t[6] = {};
  if (dataset.GetGeoTransform(t) == CE_None) {
    frame.xll = t[0];
    // The geotransform gives the top edge, and t[5] is negative on a north-up grid: top 500, 10
    // rows and -25 give 250.
    frame.yll = t[3] + static_cast<double>(frame.nrows) * t[5];
    if (t[2] == 0 && t[4] == 0 && t[1] == -t[5]) frame.cellsize = t[1];
  }
  int has_nodata = 0;
  const double nodata = band.GetNoDataValue(&has_nodata);
  if (has_nodata) frame.nodata = nodata;
  if (const OGRSpatialReference* crs = dataset.GetSpatialRef()) frame.crs = gis::Esri_wkt(*crs);
  return frame;
}

template <class Value>
std::vector<Value> Band_values(GDALRasterBand& band, const RasterFrame& frame, GDALDataType type,
                               const std::string& file) {
  std::vector<Value> values(static_cast<std::size_t>(frame.nrows * frame.ncols));
  // The buffer is untyped to GDAL, so type must match Value. The zero spacings pack the rows
  // without gaps, as the vector's size expects.
  if (band.RasterIO(GF_Read, 0, 0, static_cast<int>(frame.ncols), static_cast<int>(frame.nrows),
                    values.data(), static_cast<int>(frame.ncols), static_cast<int>(frame.nrows),
                    type, 0, 0) != CE_None)
    throw std::runtime_error(file + ": GDAL could not read its first band (" +
                             gis::Last_gdal_error() + ")");
  return values;
}

}  // namespace

Raster Read_raster(const std::string& file) {
  const GDALDatasetUniquePtr dataset = gis::Open_raster(file);
  if (dataset->GetRasterCount() < 1) throw std::runtime_error(file + " has no raster band");
  GDALRasterBand& band = *dataset->GetRasterBand(1);
  Raster raster;
  raster.frame = Frame_of(*dataset, band);
  if (Holds_int32(band.GetRasterDataType()))
    raster.values = Band_values<int>(band, raster.frame, GDT_Int32, file);
  else
    raster.values = Band_values<float>(band, raster.frame, GDT_Float32, file);
  return raster;
}

bool Starts_as_text_grid(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string start(4096, '\0');
  // A file under 4096 bytes ends the read early; gcount still tells how many bytes came, and the
  // resize cuts the padding.
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(in.gcount()));
  return Parse_grid_header(start).lines > 0;
}

}  // namespace tervano::python
