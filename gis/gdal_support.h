// What the GIS tools share on top of GDAL: datasets that close themselves,
// failures as one exception with one clear message, the option lists of
// GDAL's utility functions, coordinate systems in ".prj" sidecars, and
// GDAL's terminal progress.
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tervano::gis {

// A failure of a tool, with the one line the user reads.
class GisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Registers GDAL's drivers once.
void Start_gdal();

// GDAL's last error message, or "" when it reported none.
std::string Last_gdal_error();

// A raster or vector dataset; throws GisError naming the file when GDAL
// cannot open it.
GDALDatasetUniquePtr Open_raster(const std::string& file_name);
GDALDatasetUniquePtr Open_vector(const std::string& file_name);
// True when GDAL opens the file as a vector dataset (a layer of features).
bool Is_vector(const std::string& file_name);

// An in-memory raster of one band with the given grid and coordinate system.
struct GridFrame {
  int ncols = 0;
  int nrows = 0;
  double geo_transform[6] = {};  // GDAL's: origin x, cell width, 0, origin y, 0, -cell height
  std::string crs_wkt;           // "" when the grid has none
};
GDALDatasetUniquePtr Create_memory_raster(const GridFrame& frame, GDALDataType type, double nodata);

// Argument lists of GDAL's utility functions (GDALWarpAppOptionsNew and
// the like take argv-style lists).
class GdalArguments {
 public:
  GdalArguments& Add(const std::string& argument);
  char** argv();

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

// The coordinate system as ESRI WKT, the dialect of ".prj" sidecars that
// GDAL's text grid driver and GIS programs read.
std::string Esri_wkt(const OGRSpatialReference& crs);
// Writes "<stem>.prj" in directory; throws GisError when it cannot.
void Write_prj(const std::string& path, const OGRSpatialReference& crs);
// The coordinate system of a ".prj" file; empty when the file is absent.
OGRSpatialReference Read_prj(const std::string& path);

// GDAL's terminal progress ("0...10...20...", on standard output as GDAL's
// own tools print it), or no
// progress when quiet.
GDALProgressFunc Progress(bool quiet);

}  // namespace tervano::gis
