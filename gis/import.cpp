/*
 * Turns a land-cover raster, with optional mask, region, protection and factor layers, into the
 * input files of a study area. Import_study_area runs Import, which takes the grid from the land
 * cover, checks it, and brings the other layers onto that grid as one double per cell, NaN where a
 * layer has no value. The vectors share one row-by-row cell index. The mask and the regions strike
 * cells from cover by setting OUTSIDE, so they come before the cell count, the class renumbering,
 * the areas and the factor checks. Files are staged and committed together at the end.
 */
#include "import.h"

#include <gdal_alg.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <set>

#include "class_table.h"
#include "gdal_support.h"
#include "input/tokens.h"
#include "output/classes.h"
#include "output/grid_writer.h"
#include "staging_directory.h"
#include "state/state.h"
#include "study_area_files.h"

namespace tervano::gis {

namespace {

namespace fs = std::filesystem;

// Marks a cell without a value in the aligned layers. NaN equals nothing, itself included, so test
// for it with std::isnan and not with ==.
constexpr double NO_VALUE = std::numeric_limits<double>::quiet_NaN();

// The land cover's grid, which every other layer is aligned to.
struct LandCoverGrid {
  GridFrame frame;
  OGRSpatialReference crs;
  bool has_crs = false;
  double metres_per_unit = 1;
  // Widened before the product: 50000 x 50000 cells are 2500000000, more than a 32-bit int holds.
  long long cells() const { return static_cast<long long>(frame.nrows) * frame.ncols; }
};

// One overall progress line over the steps of the import.
class StepProgress {
 public:
  // steps must equal the number of Next calls, or the bar stops early or runs past its end. A
  // quiet object prints nothing and hands out a null pointer, which goes with GDALDummyProgress.
  StepProgress(bool quiet, int steps) : quiet_(quiet), steps_(steps) {
    if (!quiet_) GDALTermProgress(0, nullptr, nullptr);
  }
  // The progress function of the next step (to be freed by Done).
  void* Next() {
    Done();
    if (quiet_) return nullptr;
    // Maps the step's own 0 to 1 onto its share of the bar: with 4 steps, the second call covers
    // 0.25 to 0.5.
    scaled_ = GDALCreateScaledProgress(double(step_) / steps_, double(step_ + 1) / steps_,
                                       GDALTermProgress, nullptr);
    ++step_;
    return scaled_;
  }
  GDALProgressFunc function() const { return quiet_ ? GDALDummyProgress : GDALScaledProgress; }
  // Can be called repeatedly, since the pointer is nulled after it is freed; Next, Finish and the
  // destructor rely on this. The pointer from the last Next is invalid afterwards.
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

// A number that main.1 and the grid headers can hold: a finite single.
bool Fits_a_float(double value) { return std::fabs(value) <= FLT_MAX; }

std::string Number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// Reads size, georeference and coordinate system and refuses what a study area cannot express. The
// checks build on each other: t[5] is known to be negative when t[1] is compared with -t[5], so an
// accepted cell width is positive too, and Check_placement can rely on square, north-up cells.
LandCoverGrid Grid_of(GDALDataset& land_cover, const ImportRequest& request) {
  const std::string& name = request.land_cover;
  LandCoverGrid grid;
  GridFrame& frame = grid.frame;
  frame.ncols = land_cover.GetRasterXSize();
  frame.nrows = land_cover.GetRasterYSize();
  double* t = frame.geo_transform;
  if (land_cover.GetGeoTransform(t) != CE_None)
    throw GisError(name + ": has no georeference (no cell size and corner)");
  // Done before the comparisons below: an infinite cell width and height would pass as square, and
  // NaN would be reported as some other fault.
  for (int k = 0; k < 6; ++k)
    if (!std::isfinite(t[k]))
      throw GisError(name + ": the georeference holds " + Number_text(t[k]) +
                     ", not a number of a corner or a cell size; fix it first (gdal_edit.py)");
  if (t[2] != 0 || t[4] != 0)
    throw GisError(name + ": the grid is rotated; warp it first (gdalwarp)");
  if (t[5] >= 0)
    throw GisError(name + ": the grid's rows run south to north; warp it first (gdalwarp)");
  if (t[1] != -t[5])
    throw GisError(name + ": cells are not square (" + Number_text(t[1]) + " x " +
                   Number_text(-t[5]) + "); warp it first (gdalwarp -tr SIZE SIZE)");
  // Comes before the first per-cell array is allocated, so an oversized raster is refused by its
  // dimensions alone.
  if (LARGE_CAPACITIES.Grid_exceeded(frame.nrows, frame.ncols))
    throw GisError(name + ": " + std::to_string(frame.nrows) + " x " + std::to_string(frame.ncols) +
                   " cells are beyond the largest study area (" +
                   std::to_string(LARGE_CAPACITIES.cells) + " cells); cut or coarsen it first");
  // An assigned coordinate system takes the place of the raster's own; it relabels the coordinates
  // and transforms nothing. With neither, grid.crs stays empty and has_crs false.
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
    if (!(grid.metres_per_unit > 0 && std::isfinite(grid.metres_per_unit)))
      throw GisError(name + ": the coordinate system has no usable linear unit");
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
  // An empty coordinate system counts as none. Two layers without one pass and are taken to share
  // the same coordinates, as nothing is left to compare.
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
    // Built only to learn whether a transformation exists, then dropped; the warp and rasterize
    // calls set up their own.
    std::unique_ptr<OGRCoordinateTransformation> transform(
        OGRCreateCoordinateTransformation(crs, &grid.crs));
    if (!transform)
      throw GisError(file + ": cannot be reprojected to the land cover's coordinate system (" +
                     Last_gdal_error() + ")");
  }
}

// The corner and the cell area go into main.1 as single-precision numbers.
void Check_placement(const GridFrame& frame, double metres_per_unit, const std::string& name) {
  const double* t = frame.geo_transform;
  // t[5] is negative, so this is the lower edge: a top at 5000 with 100 rows of 30 gives 2000.
  const double south = t[3] + frame.nrows * t[5];
  if (!Fits_a_float(t[0]) || !Fits_a_float(south) || !std::isfinite(t[3]))
    throw GisError(name + ": the corner (" + Number_text(t[0]) + ", " + Number_text(south) +
                   ") is no coordinate a study area can hold (a finite single-precision "
                   "number); fix the georeference first (gdal_edit.py -a_ullr)");
  // The side in metres, then the area in hectares: a 30 m cell has 900 square metres, 0.09 ha. The
  // area is tested again as a float because a tiny positive double can become 0 in single
  // precision.
  const double side = t[1] * metres_per_unit;
  const double area_ha = side * side / 10000;
  if (!(area_ha > 0 && Fits_a_float(area_ha) && static_cast<float>(area_ha) > 0))
    throw GisError(name + ": cells of " + Number_text(side) + " m have an area of " +
                   Number_text(area_ha) +
                   " ha, which a study area cannot hold (above 0, a finite single-precision "
                   "number); fix the georeference first (gdal_edit.py -tr)");
}

// Reads the first band as doubles, row by row from the top, and turns the band's nodata value into
// NO_VALUE, so that callers need one test for missing cells. A NaN nodata value needs no pass:
// those cells are NaN already.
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
  // Nearest keeps values as they are, which codes need: bilinear could blend 1 and 3 into a 2 that
  // stands for something else.
  arguments.Add("-r").Add(nearest ? "near" : "bilinear");
  GDALWarpAppOptions* options = GDALWarpAppOptionsNew(arguments.argv(), nullptr);
  GDALWarpAppOptionsSetProgress(options, progress.function(), progress.Next());
  GDALDatasetH source_handle = source.get();
  int usage_error = 0;
  CPLErrorReset();
  // Warps into the existing target and returns that dataset's own handle, so result is only tested
  // and not closed; target keeps the ownership.
  const GDALDatasetH result =
      GDALWarp(nullptr, target.get(), 1, &source_handle, options, &usage_error);
  GDALWarpAppOptionsFree(options);
  if (result == nullptr)
    throw GisError(file + ": cannot be aligned to the land cover (" + Last_gdal_error() + ")");
  return Values_of(*target);
}

// Why a feature's region attribute is no region number; "" when it is one.
std::string Not_a_region(const OGRFeature& feature, int field) {
  if (!feature.IsFieldSetAndNotNull(field)) return "has no value";
  const OGRFieldType type = feature.GetFieldDefnRef(field)->GetType();
  double value = NO_VALUE;
  // Numeric fields are read as double, so a fraction is seen and not cut off. Other types go
  // through their text, which must parse as an int: "12" passes, "north" does not.
  if (type == OFTInteger || type == OFTInteger64 || type == OFTReal) {
    value = feature.GetFieldAsDouble(field);
  } else if (int whole = 0; TokenReader::Parse_int(feature.GetFieldAsString(field), whole)) {
    value = whole;
  } else {
    return "is \"" + std::string(feature.GetFieldAsString(field)).substr(0, 40) + "\"";
  }
  if (value != std::trunc(value) || value < 0 || value >= MAX_REGIONS)
    return "is " + Number_text(value);
  return "";
}

// Every feature's region attribute must be a region number: GDAL would
// burn text as 0 and 1.5 as 1.
void Check_region_attributes(OGRLayer& layer, const std::string& field, const std::string& file) {
  // The caller has made sure that the field exists, so the index is not negative. Features are
  // checked wherever they lie, so a bad one far from the land cover still stops the import.
  const int index = layer.GetLayerDefn()->GetFieldIndex(field.c_str());
  layer.ResetReading();
  for (const auto& feature : layer) {
    const std::string why = Not_a_region(*feature, index);
    if (!why.empty())
      throw GisError(file + ": feature " + std::to_string(feature->GetFID()) + ": " + field + " " +
                     why + ", not a region number (a whole number from 0 to " +
                     std::to_string(MAX_REGIONS - 1) + ")");
  }
  // Rewinds the layer, which the loop has read to its end, before the rasterizer reads it from the
  // same dataset.
  layer.ResetReading();
}

// A vector layer burnt into the land cover's grid: the attribute's value,
// or `burn`, where a feature covers a cell's centre; NO_VALUE elsewhere.
std::vector<double> Rasterized(const std::string& file, const std::string& field, double burn,
                               const LandCoverGrid& grid, StepProgress& progress) {
  GDALDatasetUniquePtr source = Open_vector(file);
  // Layers after the first are ignored. Aligned_layer comes here after Is_vector has found at
  // least one layer, so layer 0 exists.
  OGRLayer* layer = source->GetLayer(0);
  Check_crs(layer->GetSpatialRef(), grid, file);
  GdalArguments arguments;
  arguments.Add("-l").Add(layer->GetName());
  if (field.empty()) {
    arguments.Add("-burn").Add(Number_text(burn));
  } else {
    if (layer->GetLayerDefn()->GetFieldIndex(field.c_str()) < 0)
      throw GisError(file + ": layer " + layer->GetName() + " has no attribute " + field);
    Check_region_attributes(*layer, field, file);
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
// raster or a vector layer (its features burnt as `burn` without a field).
std::vector<double> Aligned_layer(const std::string& file, const std::string& field, double burn,
                                  const LandCoverGrid& grid, StepProgress& progress) {
  // A file that opens both ways counts as vector. One that does not exist fails Is_vector quietly
  // and gets its error from Open_raster inside Warped. Rasters are taken by nearest cell, since
  // these layers hold region numbers and flags.
  if (Is_vector(file)) return Rasterized(file, field, burn, grid, progress);
  return Warped(file, grid, true, progress);
}

bool Covers_any(const std::vector<double>& values) {
  for (const double value : values)
    if (!std::isnan(value)) return true;
  return false;
}

// Looks at the whole grid, not just the study area; a layer with nothing but nodata within the
// grid fails as well.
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
  // A cell without data stays OUTSIDE. A fraction stops the import at once, while unlisted values
  // are gathered over the whole grid, so that one run reports them together.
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
    // The table's values are ints: one beyond them is missing, and is not
    // converted, since a double beyond long long has no such value.
    const bool listable = std::fabs(value) <= std::numeric_limits<int>::max();
    const auto found = listable ? table.type_of_value.find(static_cast<long long>(value))
                                : table.type_of_value.end();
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

// The bytes an import holds per cell at its peak: the land cover and one
// layer as doubles, the cell types, regions and maps as ints.
long long Bytes_per_cell(const ImportRequest& request) {
  // Gives 36 bytes, or 40 with factors, for 8-byte doubles and 4-byte ints and floats. It feeds
  // the out-of-memory message alone and reserves nothing, so it has to be kept in step with the
  // arrays of Import by hand.
  return 2 * sizeof(double) + 5 * sizeof(int) + (request.factors.empty() ? 0 : sizeof(float));
}

// The region of every cell of the study area from the region layer; cells
// that no region covers leave the study area or fail the import, as asked.
void Take_regions(const ImportRequest& request, const LandCoverGrid& grid, StepProgress& progress,
                  std::vector<int>& cover, std::vector<int>& region, ImportSummary& summary) {
  // Burn value 0: a vector layer without a region field puts the cells its features cover into
  // region 0.
  const std::vector<double> regions =
      Aligned_layer(request.regions, request.region_field, 0, grid, progress);
  Require_overlap(regions, request.regions);
  const int ncols = grid.frame.ncols;
  long long first_outside = -1;
  for (std::size_t i = 0; i < cover.size(); ++i) {
    if (cover[i] == OUTSIDE) continue;
    const double value = regions[i];
    // NaN has to be tested first: it differs from its own trunc and would be reported as a bad
    // region number. Cells already struck from cover, by the mask for example, are skipped and not
    // counted.
    if (std::isnan(value)) {
      if (summary.cells_outside_regions++ == 0) first_outside = static_cast<long long>(i);
      cover[i] = OUTSIDE;
    } else if (value < 0 || value != std::trunc(value) || value >= MAX_REGIONS) {
      throw GisError(request.regions + ": " + Cell_text(static_cast<long long>(i), ncols) + ": " +
                     Number_text(value) + " is not a region number (a whole number from 0 to " +
                     std::to_string(MAX_REGIONS - 1) + ")");
    } else {
      region[i] = static_cast<int>(value);
    }
  }
  const long long outside = summary.cells_outside_regions;
  if (outside == 0) return;
  const std::string counted = std::to_string(outside) + " cell" + (outside == 1 ? "" : "s") +
                              " of the study area (the first at " +
                              Cell_text(first_outside, ncols) + ") lie outside every region of " +
                              request.regions;
  if (request.outside_regions == OutsideRegions::refuse)
    throw GisError(counted +
                   "; give them a region, or leave them out with -outside_regions nodata");
  summary.notes.push_back(counted +
                          ": they are left out of the study area (no data); "
                          "-outside_regions refuse refuses such a layer");
}

// The types of the table that the study area holds, renumbered 0, 1, ...
// in their order, with the cells' types renumbered alike. A type without
// cells would have no area, no demand and an equation no cell can meet;
// it is left out, and the notes say so.
std::vector<CoverClass> Present_classes(const std::vector<CoverClass>& table,
                                        std::vector<int>& cover, std::vector<std::string>& notes,
                                        const std::string& table_file, const fs::path& dir) {
  // present and renumbered are indexed by the old type. If types 0, 2 and 3 of a table of four
  // have cells, renumbered maps 2 to 1 and 3 to 2, and type 1 gets no new number.
  std::vector<char> present(table.size(), 0);
  for (const int type : cover)
    if (type != OUTSIDE) present[static_cast<std::size_t>(type)] = 1;
  std::vector<int> renumbered(table.size(), OUTSIDE);
  std::vector<CoverClass> classes;
  std::string absent;
  int absent_count = 0;
  for (std::size_t t = 0; t < table.size(); ++t) {
    if (!present[t]) {
      if (absent_count++ < 10)
        absent += (absent.empty() ? "" : ", ") + std::to_string(t) +
                  (table[t].name.empty() ? "" : " (" + table[t].name + ")");
      continue;
    }
    renumbered[t] = static_cast<int>(classes.size());
    classes.push_back(table[t]);
    classes.back().type = renumbered[t];
  }
  if (absent_count == 0) return classes;
  for (int& type : cover)
    if (type != OUTSIDE) type = renumbered[static_cast<std::size_t>(type)];
  // Takes at least one present class for granted, as classes.size() - 1 shows; Import has refused
  // an empty study area before the call.
  notes.push_back(std::to_string(absent_count) + " type" + (absent_count == 1 ? "" : "s") + " of " +
                  table_file + " ha" + (absent_count == 1 ? "s" : "ve") +
                  " no cell in the study area and " + (absent_count == 1 ? "is" : "are") +
                  " left out: " + absent + (absent_count > 10 ? ", ..." : "") +
                  "; the types are numbered 0 to " + std::to_string(classes.size() - 1) + " as " +
                  (dir / "classes.csv").string() + " lists them");
  return classes;
}
}  // namespace

// Bounds are inclusive and must hold together: 108 x 128 cells with 5 types, 1 region and 12
// factors still fit, a 109th row does not.
bool Within_classic_limits(int nrows, int ncols, int types, int regions, int factors) {
  return nrows <= 108 && ncols <= 128 && types <= 5 && regions <= 1 && factors <= 12;
}

namespace {

// cells is an out-parameter, set before the first per-cell array is allocated, so that the caller
// can name the grid size even when this function ends in an exception.
ImportSummary Import(const ImportRequest& request, long long& cells) {
  Start_gdal();
  const ClassTable table = Read_class_table(request.class_table);
  GDALDatasetUniquePtr land_cover = Open_raster(request.land_cover);
  const LandCoverGrid grid = Grid_of(*land_cover, request);
  const GridFrame& frame = grid.frame;
  cells = grid.cells();
  Check_placement(frame, grid.metres_per_unit, request.land_cover);
  // A start in 2000 allows ends from 2001 to 2100. Like the grid checks, this comes before the
  // output directory is created, so a request refused here leaves no new directory behind.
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
  summary.factors = static_cast<int>(request.factors.size());

  std::vector<int> cover = Cover_types(*land_cover, request.land_cover, table, request.class_table);
  // Counts the step of the land cover, which has just been read without a progress function. The
  // returned pointer is not needed; the following Next or Finish frees it.
  progress.Next();

  // Which cells take part: a land-cover class, inside the mask, in a region.
  if (!request.mask.empty()) {
    const std::vector<double> mask = Aligned_layer(request.mask, "", 1, grid, progress);
    Require_overlap(mask, request.mask);
    for (std::size_t i = 0; i < cover.size(); ++i)
      if (std::isnan(mask[i]) || mask[i] == 0) cover[i] = OUTSIDE;
  }
  std::vector<int> region(cover.size(), 0);
  if (!request.regions.empty()) Take_regions(request, grid, progress, cover, region, summary);
  std::vector<bool> protection(cover.size(), false);
  if (!request.protected_areas.empty()) {
    const std::vector<double> areas = Aligned_layer(request.protected_areas, "", 1, grid, progress);
    Require_overlap(areas, request.protected_areas);
    for (std::size_t i = 0; i < cover.size(); ++i)
      protection[i] = !std::isnan(areas[i]) && areas[i] != 0;
  }

  // The region map, and the area of each type per region in year 0.
  std::vector<int> region_map(cover.size(), OUTSIDE);
  for (std::size_t i = 0; i < cover.size(); ++i) {
    if (cover[i] == OUTSIDE) continue;
    ++summary.cells_inside;
    // The count is the highest number plus one, so regions 0 and 4 make 5; the gaps 1 to 3 keep
    // areas of zero.
    summary.regions = std::max(summary.regions, region[i] + 1);
    // Protected cells carry their region as -9998 + region: region 0 becomes -9998, region 3
    // becomes -9995. The plain number stays in region, which the area sums use as an index.
    region_map[i] = protection[i] ? -9998 + region[i] : region[i];
  }
  if (summary.cells_inside == 0) throw GisError("no cell lies inside the study area");
  if (summary.regions > MAX_REGIONS)
    throw GisError(request.regions + ": " + std::to_string(summary.regions) +
                   " regions are beyond the largest study area (" + std::to_string(MAX_REGIONS) +
                   " regions, 0 to " + std::to_string(MAX_REGIONS - 1) + ")");
  // Has to follow the mask and the regions, which can remove a type's last cell, and precede the
  // area sums, which index by the new type numbers. The limit on types thus counts the present
  // ones, not those of the table.
  const std::vector<CoverClass> classes =
      Present_classes(table.classes, cover, summary.notes, request.class_table, dir);
  summary.types = static_cast<int>(classes.size());
  if (summary.types > MAX_COVER)
    throw GisError(request.land_cover + ": " + std::to_string(summary.types) +
                   " types are present, beyond the largest study area (" +
                   std::to_string(MAX_COVER) + " types)");

  const double side = frame.geo_transform[1] * grid.metres_per_unit;
  summary.cell_area_ha = side * side / 10000;
  StudyArea area;
  area.frame = frame;
  area.crs = grid.has_crs ? &grid.crs : nullptr;
  area.cell_area_ha = summary.cell_area_ha;
  area.classes = classes;
  area.regions = summary.regions;
  area.start_year = request.start_year;
  area.end_year = request.end_year;
  // Hectares by region, then type: 200 cells of 0.09 ha add up to 18 ha. Combinations without
  // cells stay 0.
  area.areas.assign(summary.regions, std::vector<double>(summary.types, 0.0));
  for (std::size_t i = 0; i < cover.size(); ++i)
    if (cover[i] != OUTSIDE) area.areas[region[i]][cover[i]] += summary.cell_area_ha;

  // The study area's files replace the old ones only once all are written.
  StagingDirectory staged(dir);
  // The factors, each on the land cover's grid; no data outside.
  for (std::size_t f = 0; f < request.factors.size(); ++f) {
    const FactorSource& factor = request.factors[f];
    // Categorical factors are resampled by nearest cell, others bilinearly. The arrays live for
    // one pass of the loop, so memory holds the cells of one factor at a time.
    const std::vector<double> values = Warped(factor.file, grid, factor.categorical, progress);
    Require_overlap(values, factor.file);
    std::vector<float> written(values.size(), float(OUTSIDE));
    long long uncovered = 0;
    long long first_uncovered = -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (cover[i] == OUTSIDE) continue;
      if (std::isnan(values[i])) {
        // Counted on to the end instead of thrown here, so the message can give the total. Unlike
        // a gap in the regions, a missing factor value cannot be waived: a cell of the study area
        // has to have one.
        if (uncovered++ == 0) first_uncovered = static_cast<long long>(i);
      } else if (!Fits_a_float(values[i])) {
        throw GisError(factor.file + ": " + Cell_text(static_cast<long long>(i), frame.ncols) +
                       ": value " + Number_text(values[i]) +
                       " does not fit a factor grid (a finite single-precision number, at most "
                       "3.4e38 in size); rescale the factor first");
      } else {
        written[i] = static_cast<float>(values[i]);
      }
    }
    if (uncovered > 0)
      throw GisError(factor.file + ": has no value for " + std::to_string(uncovered) +
                     " cells of the study area (the first at " +
                     Cell_text(first_uncovered, frame.ncols) + ")");
    staged.Stage([&](const fs::path& to) { Write_factor(area, to, static_cast<int>(f), written); });
  }
  progress.Finish();

  std::vector<int> cover_map(cover.size());
  for (std::size_t i = 0; i < cover.size(); ++i) cover_map[i] = cover[i];
  staged.Stage([&](const fs::path& to) {
    summary.notes.push_back(
        Write_study_area(area, to, request.region_file, cover_map, region_map, summary.factors));
  });
  staged.Commit();

  summary.beyond_classic_limits = !Within_classic_limits(
      summary.nrows, summary.ncols, summary.types, summary.regions, summary.factors);
  if (!grid.has_crs)
    summary.notes.push_back(
        "the land cover has no coordinate system: cells are taken to be measured in metres");
  else if (grid.metres_per_unit != 1)
    summary.notes.push_back(
        "the coordinate system is not in metres: the run's map headers give the cell side in "
        "metres, tervano-export takes the georeference from cov_all.0");
  // Compares the corner, in map units, with its single-precision copy: 4500000.25 becomes 4500000
  // as a float, because singles of that size are 0.5 apart. The import still succeeds, and a note
  // tells the user.
  if (static_cast<float>(frame.geo_transform[0]) != frame.geo_transform[0] ||
      static_cast<float>(frame.geo_transform[3] - frame.nrows * side / grid.metres_per_unit) !=
          frame.geo_transform[3] - frame.nrows * side / grid.metres_per_unit)
    summary.notes.push_back(
        "the lower-left corner is rounded in main.1 (single precision); tervano-export takes "
        "the exact corner from cov_all.0");
  return summary;
}

}  // namespace

// Turns running out of memory into a GisError with an estimate; a GisError from Import passes
// through unchanged. 10 million cells at 40 bytes give about 400 MB. cells is still 0 when memory
// ran out before the grid was known.
ImportSummary Import_study_area(const ImportRequest& request) {
  long long cells = 0;
  try {
    return Import(request, cells);
  } catch (const std::bad_alloc&) {
    const long long bytes = Bytes_per_cell(request);
    throw GisError(request.land_cover + ": not enough memory to import " + std::to_string(cells) +
                   " cells (about " + std::to_string(cells * bytes / 1000000) + " MB, " +
                   std::to_string(bytes) + " bytes a cell)");
  } catch (const std::length_error&) {
    throw GisError(request.land_cover + ": too many cells to import");
  }
}

}  // namespace tervano::gis
