#include "import.h"

#include <gdal_alg.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>

#include "class_table.h"
#include "gdal_support.h"
#include "output/classes.h"
#include "output/grid_writer.h"
#include "study_area_files.h"

namespace tervano::gis {

namespace {

namespace fs = std::filesystem;

constexpr double NO_VALUE = std::numeric_limits<double>::quiet_NaN();

// The land cover's grid, which every other layer is aligned to.
struct LandCoverGrid {
  GridFrame frame;
  OGRSpatialReference crs;
  bool has_crs = false;
  double metres_per_unit = 1;
  long long cells() const { return static_cast<long long>(frame.nrows) * frame.ncols; }
};

// One overall progress line over the steps of the import.
class StepProgress {
 public:
  StepProgress(bool quiet, int steps) : quiet_(quiet), steps_(steps) {
    if (!quiet_) GDALTermProgress(0, nullptr, nullptr);
  }
  // The progress function of the next step (to be freed by Done).
  void* Next() {
    Done();
    if (quiet_) return nullptr;
    scaled_ = GDALCreateScaledProgress(double(step_) / steps_, double(step_ + 1) / steps_,
                                       GDALTermProgress, nullptr);
    ++step_;
    return scaled_;
  }
  GDALProgressFunc function() const { return quiet_ ? GDALDummyProgress : GDALScaledProgress; }
  void Done() {
    if (scaled_ != nullptr) GDALDestroyScaledProgress(scaled_);
    scaled_ = nullptr;
  }
  void Finish() {
    Done();
    if (!quiet_) GDALTermProgress(1, nullptr, nullptr);
  }
  ~StepProgress() { Done(); }

 private:
  bool quiet_;
  int steps_;
  int step_ = 0;
  void* scaled_ = nullptr;
};

std::string Cell_text(long long i, int ncols) {
  return "row " + std::to_string(i / ncols) + ", column " + std::to_string(i % ncols);
}

LandCoverGrid Grid_of(GDALDataset& land_cover, const ImportRequest& request) {
  const std::string& name = request.land_cover;
  LandCoverGrid grid;
  GridFrame& frame = grid.frame;
  frame.ncols = land_cover.GetRasterXSize();
  frame.nrows = land_cover.GetRasterYSize();
  double* t = frame.geo_transform;
  if (land_cover.GetGeoTransform(t) != CE_None)
    throw GisError(name + ": has no georeference (no cell size and corner)");
  if (t[2] != 0 || t[4] != 0)
    throw GisError(name + ": the grid is rotated; warp it first (gdalwarp)");
  if (t[5] >= 0)
    throw GisError(name + ": the grid's rows run south to north; warp it first (gdalwarp)");
  if (t[1] != -t[5])
    throw GisError(name + ": cells are not square (" + std::to_string(t[1]) + " x " +
                   std::to_string(-t[5]) + "); warp it first (gdalwarp -tr SIZE SIZE)");
  if (!request.assign_crs.empty()) {
    if (grid.crs.SetFromUserInput(request.assign_crs.c_str()) != OGRERR_NONE)
      throw GisError("-a_srs " + request.assign_crs + ": not a coordinate system GDAL knows");
  } else if (const OGRSpatialReference* crs = land_cover.GetSpatialRef()) {
    grid.crs = *crs;
  }
  grid.crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  grid.has_crs = !grid.crs.IsEmpty();
  if (grid.has_crs) {
    if (grid.crs.IsGeographic())
      throw GisError(name +
                     ": cells measured in degrees have no single area; reproject the land cover "
                     "to a projected coordinate system first (gdalwarp -t_srs)");
    grid.metres_per_unit = grid.crs.GetLinearUnits();
    char* wkt = nullptr;
    grid.crs.exportToWkt(&wkt);
    frame.crs_wkt = wkt;
    CPLFree(wkt);
  }
  return grid;
}

// Refuses a layer whose coordinate system cannot be brought to the land
// cover's.
void Check_crs(const OGRSpatialReference* crs, const LandCoverGrid& grid, const std::string& file) {
  const bool has_crs = crs != nullptr && !crs->IsEmpty();
  if (has_crs && !grid.has_crs)
    throw GisError(file +
                   ": has a coordinate system and the land cover has none; give the land "
                   "cover's with -a_srs");
  if (!has_crs && grid.has_crs)
    throw GisError(file +
                   ": has no coordinate system and the land cover has one; assign it first "
                   "(gdal_edit.py -a_srs, ogr2ogr -a_srs)");
  if (has_crs && !crs->IsSame(&grid.crs)) {
    CPLErrorReset();
    std::unique_ptr<OGRCoordinateTransformation> transform(
        OGRCreateCoordinateTransformation(crs, &grid.crs));
    if (!transform)
      throw GisError(file + ": cannot be reprojected to the land cover's coordinate system (" +
                     Last_gdal_error() + ")");
  }
}

std::vector<double> Values_of(GDALDataset& dataset) {
  const GridFrame frame{dataset.GetRasterXSize(), dataset.GetRasterYSize(), {}, {}};
  std::vector<double> values(static_cast<std::size_t>(frame.ncols) * frame.nrows);
  GDALRasterBand* band = dataset.GetRasterBand(1);
  if (band->RasterIO(GF_Read, 0, 0, frame.ncols, frame.nrows, values.data(), frame.ncols,
                     frame.nrows, GDT_Float64, 0, 0, nullptr) != CE_None)
    throw GisError("cannot read a grid: " + Last_gdal_error());
  int has_nodata = 0;
  const double nodata = band->GetNoDataValue(&has_nodata);
  if (has_nodata && !std::isnan(nodata))
    for (double& value : values)
      if (value == nodata) value = NO_VALUE;
  return values;
}

// A raster resampled onto the land cover's grid; cells it does not cover
// hold NO_VALUE.
std::vector<double> Warped(const std::string& file, const LandCoverGrid& grid, bool nearest,
                           StepProgress& progress) {
  GDALDatasetUniquePtr source = Open_raster(file);
  Check_crs(source->GetSpatialRef(), grid, file);
  GDALDatasetUniquePtr target = Create_memory_raster(grid.frame, GDT_Float64, NO_VALUE);
  GdalArguments arguments;
  arguments.Add("-r").Add(nearest ? "near" : "bilinear");
  GDALWarpAppOptions* options = GDALWarpAppOptionsNew(arguments.argv(), nullptr);
  GDALWarpAppOptionsSetProgress(options, progress.function(), progress.Next());
  GDALDatasetH source_handle = source.get();
  int usage_error = 0;
  CPLErrorReset();
  const GDALDatasetH result =
      GDALWarp(nullptr, target.get(), 1, &source_handle, options, &usage_error);
  GDALWarpAppOptionsFree(options);
  if (result == nullptr)
    throw GisError(file + ": cannot be aligned to the land cover (" + Last_gdal_error() + ")");
  return Values_of(*target);
}

// A vector layer burnt into the land cover's grid: the attribute's value,
// or 1, where a feature covers a cell's centre; NO_VALUE elsewhere.
std::vector<double> Rasterized(const std::string& file, const std::string& field,
                               const LandCoverGrid& grid, StepProgress& progress) {
  GDALDatasetUniquePtr source = Open_vector(file);
  OGRLayer* layer = source->GetLayer(0);
  Check_crs(layer->GetSpatialRef(), grid, file);
  GdalArguments arguments;
  arguments.Add("-l").Add(layer->GetName());
  if (field.empty()) {
    arguments.Add("-burn").Add("1");
  } else {
    if (layer->GetLayerDefn()->GetFieldIndex(field.c_str()) < 0)
      throw GisError(file + ": layer " + layer->GetName() + " has no attribute " + field);
    arguments.Add("-a").Add(field);
  }
  GDALDatasetUniquePtr target = Create_memory_raster(grid.frame, GDT_Float64, NO_VALUE);
  GDALRasterizeOptions* options = GDALRasterizeOptionsNew(arguments.argv(), nullptr);
  GDALRasterizeOptionsSetProgress(options, progress.function(), progress.Next());
  int usage_error = 0;
  CPLErrorReset();
  const GDALDatasetH result =
      GDALRasterize(nullptr, target.get(), source.get(), options, &usage_error);
  GDALRasterizeOptionsFree(options);
  if (result == nullptr)
    throw GisError(file + ": cannot be rasterised (" + Last_gdal_error() + ")");
  return Values_of(*target);
}

// A region, protection or mask layer on the land cover's grid, from a
// raster or a vector layer.
std::vector<double> Aligned_layer(const std::string& file, const std::string& field,
                                  const LandCoverGrid& grid, StepProgress& progress) {
  if (Is_vector(file)) return Rasterized(file, field, grid, progress);
  return Warped(file, grid, true, progress);
}

bool Covers_any(const std::vector<double>& values) {
  for (const double value : values)
    if (!std::isnan(value)) return true;
  return false;
}

void Require_overlap(const std::vector<double>& values, const std::string& file) {
  if (!Covers_any(values)) throw GisError(file + ": does not overlap the land cover");
}

std::string Listed(const std::set<double>& values) {
  std::string text;
  int shown = 0;
  for (const double value : values) {
    if (shown++ == 10) return text + ", ...";
    char number[32];
    std::snprintf(number, sizeof number, "%.15g", value);
    text += (text.empty() ? "" : ", ") + std::string(number);
  }
  return text;
}

// The type of every cell, or OUTSIDE.
std::vector<int> Cover_types(GDALDataset& land_cover, const std::string& file,
                             const ClassTable& table, const std::string& table_file) {
  const std::vector<double> values = Values_of(land_cover);
  const int ncols = land_cover.GetRasterXSize();
  std::vector<int> types(values.size(), OUTSIDE);
  std::set<double> missing;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    if (std::isnan(value)) continue;
    if (value != std::trunc(value))
      throw GisError(file + ": " + Cell_text(i, ncols) + ": value " + std::to_string(value) +
                     " is not a whole number (a land-cover class)");
    const auto found = table.type_of_value.find(static_cast<long long>(value));
    if (found == table.type_of_value.end())
      missing.insert(value);
    else
      types[i] = found->second;
  }
  if (!missing.empty())
    throw GisError(file + ": value" + (missing.size() > 1 ? "s " : " ") + Listed(missing) +
                   (missing.size() > 1 ? " are" : " is") + " missing from the class table " +
                   table_file);
  return types;
}

}  // namespace

bool Within_classic_limits(int nrows, int ncols, int types, int regions, int factors) {
  return nrows <= 108 && ncols <= 128 && types <= 5 && regions <= 1 && factors <= 12;
}

ImportSummary Import_study_area(const ImportRequest& request) {
  Start_gdal();
  const ClassTable table = Read_class_table(request.class_table);
  GDALDatasetUniquePtr land_cover = Open_raster(request.land_cover);
  const LandCoverGrid grid = Grid_of(*land_cover, request);
  const GridFrame& frame = grid.frame;
  if (request.end_year <= request.start_year || request.end_year - request.start_year > 100)
    throw GisError("the end year must follow the start year by 1 to 100 years");

  const fs::path dir = request.output_dir;
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw GisError(request.output_dir + ": cannot be created (" + error.message() + ")");

  const int layers = (request.mask.empty() ? 0 : 1) + (request.regions.empty() ? 0 : 1) +
                     (request.protected_areas.empty() ? 0 : 1);
  StepProgress progress(request.quiet, 1 + layers + static_cast<int>(request.factors.size()));

  ImportSummary summary;
  summary.nrows = frame.nrows;
  summary.ncols = frame.ncols;
  summary.types = static_cast<int>(table.classes.size());
  summary.factors = static_cast<int>(request.factors.size());

  std::vector<int> cover = Cover_types(*land_cover, request.land_cover, table, request.class_table);
  progress.Next();

  // Which cells take part: a land-cover class, inside the mask, in a region.
  if (!request.mask.empty()) {
    const std::vector<double> mask = Aligned_layer(request.mask, "", grid, progress);
    Require_overlap(mask, request.mask);
    for (std::size_t i = 0; i < cover.size(); ++i)
      if (std::isnan(mask[i]) || mask[i] == 0) cover[i] = OUTSIDE;
  }
  std::vector<int> region(cover.size(), 0);
  if (!request.regions.empty()) {
    const std::vector<double> regions =
        Aligned_layer(request.regions, request.region_field, grid, progress);
    Require_overlap(regions, request.regions);
    for (std::size_t i = 0; i < cover.size(); ++i) {
      if (cover[i] == OUTSIDE) continue;
      const double value = regions[i];
      if (std::isnan(value)) {
        cover[i] = OUTSIDE;
      } else if (value < 0 || value != std::trunc(value) || value > 9900) {
        throw GisError(request.regions + ": " + Cell_text(i, frame.ncols) + ": " +
                       std::to_string(value) + " is not a region number (0, 1, ...)");
      } else {
        region[i] = static_cast<int>(value);
      }
    }
  }
  std::vector<bool> protection(cover.size(), false);
  if (!request.protected_areas.empty()) {
    const std::vector<double> areas = Aligned_layer(request.protected_areas, "", grid, progress);
    Require_overlap(areas, request.protected_areas);
    for (std::size_t i = 0; i < cover.size(); ++i)
      protection[i] = !std::isnan(areas[i]) && areas[i] != 0;
  }

  // The region map, and the area of each type per region in year 0.
  std::vector<int> region_map(cover.size(), OUTSIDE);
  for (std::size_t i = 0; i < cover.size(); ++i) {
    if (cover[i] == OUTSIDE) continue;
    ++summary.cells_inside;
    summary.regions = std::max(summary.regions, region[i] + 1);
    region_map[i] = protection[i] ? -9998 + region[i] : region[i];
  }
  if (summary.cells_inside == 0) throw GisError("no cell lies inside the study area");

  const double side = frame.geo_transform[1] * grid.metres_per_unit;
  summary.cell_area_ha = side * side / 10000;
  StudyArea area;
  area.frame = frame;
  area.crs = grid.has_crs ? &grid.crs : nullptr;
  area.cell_area_ha = summary.cell_area_ha;
  area.classes = table.classes;
  area.regions = summary.regions;
  area.start_year = request.start_year;
  area.end_year = request.end_year;
  area.areas.assign(summary.regions, std::vector<double>(summary.types, 0.0));
  for (std::size_t i = 0; i < cover.size(); ++i)
    if (cover[i] != OUTSIDE) area.areas[region[i]][cover[i]] += summary.cell_area_ha;

  // The factors, each on the land cover's grid; no data outside.
  for (std::size_t f = 0; f < request.factors.size(); ++f) {
    const FactorSource& factor = request.factors[f];
    const std::vector<double> values = Warped(factor.file, grid, factor.categorical, progress);
    Require_overlap(values, factor.file);
    std::vector<float> written(values.size(), float(OUTSIDE));
    long long uncovered = 0;
    long long first_uncovered = -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (cover[i] == OUTSIDE) continue;
      if (std::isnan(values[i])) {
        if (uncovered++ == 0) first_uncovered = static_cast<long long>(i);
      } else {
        written[i] = static_cast<float>(values[i]);
      }
    }
    if (uncovered > 0)
      throw GisError(factor.file + ": has no value for " + std::to_string(uncovered) +
                     " cells of the study area (the first at " +
                     Cell_text(first_uncovered, frame.ncols) + ")");
    Write_factor(area, dir, static_cast<int>(f), written);
  }
  progress.Finish();

  std::vector<int> cover_map(cover.size());
  for (std::size_t i = 0; i < cover.size(); ++i) cover_map[i] = cover[i];
  summary.notes.push_back(
      Write_study_area(area, dir, request.region_file, cover_map, region_map, summary.factors));

  summary.beyond_classic_limits = !Within_classic_limits(
      summary.nrows, summary.ncols, summary.types, summary.regions, summary.factors);
  if (!grid.has_crs)
    summary.notes.push_back(
        "the land cover has no coordinate system: cells are taken to be measured in metres");
  else if (grid.metres_per_unit != 1)
    summary.notes.push_back(
        "the coordinate system is not in metres: the run's map headers give the cell side in "
        "metres, tervano-export takes the georeference from cov_all.0");
  if (static_cast<float>(frame.geo_transform[0]) != frame.geo_transform[0] ||
      static_cast<float>(frame.geo_transform[3] - frame.nrows * side / grid.metres_per_unit) !=
          frame.geo_transform[3] - frame.nrows * side / grid.metres_per_unit)
    summary.notes.push_back(
        "the lower-left corner is rounded in main.1 (single precision); tervano-export takes "
        "the exact corner from cov_all.0");
  return summary;
}

}  // namespace tervano::gis
