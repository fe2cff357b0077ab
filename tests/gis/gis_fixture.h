// Small GeoTIFFs and vector layers made with GDAL in the test's directory.
#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <string>
#include <vector>

#include "gdal_support.h"
#include "test_dir.h"

namespace tervano::testing {

// A raster grid: corner, square cell side, shape and coordinate system.
struct RasterGrid {
  double west = 500000;
  double north = 4100000;
  double side = 30;
  int ncols = 4;
  int nrows = 3;
  int epsg = 32633;  // UTM zone 33 N, metres; 0: none
};

class GisTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    gis::Start_gdal();
  }

  // A GeoTIFF of one band; values row-major, north row first.
  static void Make_raster(const std::string& name, const RasterGrid& grid, GDALDataType type,
                          const std::vector<double>& values, const double* nodata = nullptr);

  // A GeoJSON layer of axis-parallel rectangles (west, south, east, north)
  // with an integer attribute "zone".
  struct Rectangle {
    double west, south, east, north;
    int zone;
  };
  static void Make_rectangles(const std::string& name, int epsg,
                              const std::vector<Rectangle>& rectangles);

  // A file's text grid values.
  static std::vector<double> Grid_values(const std::string& name);
  // Band 1 of a raster as doubles.
  static std::vector<double> Raster_values(GDALDataset& raster);
};

}  // namespace tervano::testing
