/*
 * Opens, creates and describes GDAL datasets for the GIS tools and turns GDAL's failures into
 * GisError. The open and create functions call Start_gdal themselves, which registers the drivers
 * on first use and silences GDAL's own error printing. From then on the reason for a failure is
 * fetched with Last_gdal_error and put into the exception's message. The remaining functions build
 * argument lists, choose the progress function and move coordinate systems to and from ".prj"
 * files.
 */
#include "gdal_support.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_utils.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "output/file_replacement.h"

namespace tervano::gis {

void Start_gdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    // The tools report failures themselves, in one line each.
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

std::string Last_gdal_error() {
  const char* message = CPLGetLastErrorMsg();
  return message != nullptr ? message : "";
}

namespace {

GDALDatasetUniquePtr Open(const std::string& file_name, unsigned int kind, const char* what) {
  Start_gdal();
  // Clears the last error, so that the reason in the exception comes from this open and not from
  // an earlier call.
  CPLErrorReset();
  GDALDatasetUniquePtr dataset(
      GDALDataset::Open(file_name.c_str(), kind | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR));
  if (!dataset) {
    std::string reason = Last_gdal_error();
    if (!std::filesystem::exists(file_name)) reason = "no such file";
    throw GisError(file_name + ": cannot be opened as a " + what +
                   (reason.empty() ? "" : " (" + reason + ")"));
  }
  return dataset;
}

}  // namespace

GDALDatasetUniquePtr Open_raster(const std::string& file_name) {
  return Open(file_name, GDAL_OF_RASTER, "raster");
}

GDALDatasetUniquePtr Open_vector(const std::string& file_name) {
  return Open(file_name, GDAL_OF_VECTOR, "vector layer");
}

// Opens without GDAL_OF_VERBOSE_ERROR and without throwing: an absent or unreadable file simply
// gives false, as does a dataset with no layers.
bool Is_vector(const std::string& file_name) {
  Start_gdal();
  GDALDatasetUniquePtr dataset(
      GDALDataset::Open(file_name.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  return dataset && dataset->GetLayerCount() > 0;
}

GDALDatasetUniquePtr Create_memory_raster(const GridFrame& frame, GDALDataType type,
                                          double nodata) {
  Start_gdal();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MEM");
  GDALDatasetUniquePtr dataset(driver->Create("", frame.ncols, frame.nrows, 1, type, nullptr));
  if (!dataset)
    throw GisError("not enough memory for a grid of " + std::to_string(frame.nrows) + " x " +
                   std::to_string(frame.ncols) + " cells");
  double transform[6];
  std::copy(frame.geo_transform, frame.geo_transform + 6, transform);
  dataset->SetGeoTransform(transform);
  if (!frame.crs_wkt.empty()) dataset->SetProjection(frame.crs_wkt.c_str());
  GDALRasterBand* band = dataset->GetRasterBand(1);
  band->SetNoDataValue(nodata);
  // A new MEM band holds zeros, which would pass for data; once filled with nodata, cells that
  // nothing is written to later read as uncovered.
  band->Fill(nodata);
  return dataset;
}

GdalArguments& GdalArguments::Add(const std::string& argument) {
  arguments_.push_back(argument);
  return *this;
}

// The pointers lead into arguments_, so the list holds until the next Add or the end of this
// object. It is rebuilt on each call and ends in the null pointer that GDAL's option parsers stop
// at.
char** GdalArguments::argv() {
  pointers_.clear();
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
  return pointers_.data();
}

std::string Esri_wkt(const OGRSpatialReference& crs) {
  char* text = nullptr;
  const char* options[] = {"FORMAT=WKT1_ESRI", nullptr};
  if (crs.exportToWkt(&text, options) != OGRERR_NONE || text == nullptr) {
    CPLFree(text);
    throw GisError("the coordinate system cannot be written as ESRI WKT");
  }
  std::string wkt = text;
  CPLFree(text);
  return wkt;
}

void Write_prj(const std::string& path, const OGRSpatialReference& crs) {
  const std::string failure = Replace_file_with(path, Esri_wkt(crs) + "\n");
  if (!failure.empty()) throw GisError(failure);
}

OGRSpatialReference Read_prj(const std::string& path) {
  OGRSpatialReference crs;
  std::ifstream file(path, std::ios::binary);
  if (!file) return crs;
  std::stringstream text;
  text << file.rdbuf();
  crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  if (crs.SetFromUserInput(text.str().c_str()) != OGRERR_NONE)
    throw GisError(path + ": not a coordinate system GDAL knows");
  return crs;
}

GDALProgressFunc Progress(bool quiet) { return quiet ? GDALDummyProgress : GDALTermProgress; }

}  // namespace tervano::gis
