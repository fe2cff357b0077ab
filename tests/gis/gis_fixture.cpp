/*
 * Makes small rasters and polygon layers through GDAL and reads grids back as row-major doubles,
 * north row first, so that a test can compare a text grid and a raster value by value. The makers
 * look up GDAL's drivers by name, so they need the start of GDAL that SetUp makes. Each maker
 * holds its dataset in a unique pointer, whose end closes and completes the file before the test
 * hands its name on.
 */
#include "gis_fixture.h"

#include "input/text_grid.h"

namespace tervano::testing {

// values must hold ncols * nrows numbers, since RasterIO reads that many whatever the vector's
// size.
void GisTest::Make_raster(const std::string& name, const RasterGrid& grid, GDALDataType type,
                          const std::vector<double>& values, const double* nodata) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  GDALDatasetUniquePtr raster(
      driver->Create(name.c_str(), grid.ncols, grid.nrows, 1, type, nullptr));
  ASSERT_TRUE(raster);
  // Rows run southwards, hence the negative cell height: with the defaults row 1 starts at 4100000
  // - 30 = 4099970.
  double transform[6] = {grid.west, grid.side, 0, grid.north, 0, -grid.side};
  raster->SetGeoTransform(transform);
  if (grid.epsg != 0) {
    OGRSpatialReference crs;
    crs.importFromEPSG(grid.epsg);
    raster->SetSpatialRef(&crs);
  }
  GDALRasterBand* band = raster->GetRasterBand(1);
  if (nodata != nullptr) band->SetNoDataValue(*nodata);
  std::vector<double> copy = values;
  ASSERT_EQ(band->RasterIO(GF_Write, 0, 0, grid.ncols, grid.nrows, copy.data(), grid.ncols,
                           grid.nrows, GDT_Float64, 0, 0, nullptr),
            CE_None);
}

void GisTest::Make_rectangles(const std::string& name, int epsg,
                              const std::vector<Rectangle>& rectangles) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GeoJSON");
  GDALDatasetUniquePtr dataset(driver->Create(name.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_TRUE(dataset);
  OGRSpatialReference crs;
  crs.importFromEPSG(epsg);
  // Keeps x as easting and y as northing, whatever axis order the EPSG definition gives.
  crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRLayer* layer = dataset->CreateLayer("areas", &crs, wkbPolygon, nullptr);
  OGRFieldDefn zone("zone", OFTInteger);
  layer->CreateField(&zone);
  for (const Rectangle& r : rectangles) {
    OGRFeature feature(layer->GetLayerDefn());
    feature.SetField("zone", r.zone);
    OGRLinearRing ring;
    ring.addPoint(r.west, r.south);
    ring.addPoint(r.east, r.south);
    ring.addPoint(r.east, r.north);
    ring.addPoint(r.west, r.north);
    ring.closeRings();
    OGRPolygon polygon;
    polygon.addRing(&ring);
    // SetGeometry copies the polygon, as addRing copied the ring, so both may end with the loop
    // body.
    feature.SetGeometry(&polygon);
    ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
  }
}

std::vector<double> GisTest::Grid_values(const std::string& name) {
  TextGrid<double> grid;
  const auto problem = Read_text_grid(name, {}, grid);
  EXPECT_EQ(problem, std::nullopt) << (problem ? Describe(*problem) : "");
  return grid.values;
}

std::vector<double> GisTest::Raster_values(GDALDataset& raster) {
  const int ncols = raster.GetRasterXSize(), nrows = raster.GetRasterYSize();
  std::vector<double> values(static_cast<std::size_t>(ncols) * nrows);
  EXPECT_EQ(raster.GetRasterBand(1)->RasterIO(GF_Read, 0, 0, ncols, nrows, values.data(), ncols,
                                              nrows, GDT_Float64, 0, 0, nullptr),
            CE_None);
  return values;
}

}  // namespace tervano::testing
