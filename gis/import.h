// A complete study area made from GIS data: the land cover, the location
// factors, the regions, the protected areas and the mask, each aligned to
// the land cover's grid, written as the text files of a run directory.
#pragma once

#include <string>
#include <vector>

namespace tervano::gis {

struct FactorSource {
  std::string file;
  bool categorical = false;  // resampled by nearest neighbour, else bilinear
};

// What becomes of cells of the study area that no region covers.
enum class OutsideRegions {
  nodata,  // they leave the study area (counted in the summary's notes)
  refuse,  // the import fails, naming the count and the first cell
};

struct ImportRequest {
  std::string land_cover;             // any raster GDAL reads (band 1)
  std::string class_table;            // see class_table.h
  std::string output_dir;             // created when missing
  std::vector<FactorSource> factors;  // sc1gr0.fil, sc1gr1.fil, ... in this order
  std::string regions;                // raster of region numbers, or vector layer ...
  std::string region_field;           // ... whose attribute gives the region number
                                      // (without one, the layer's features make region 0)
  OutsideRegions outside_regions = OutsideRegions::nodata;
  std::string protected_areas;  // raster (non-zero cells) or vector layer
  std::string mask;             // raster (non-zero cells) or vector layer: the study area
  std::string assign_crs;       // the land cover's coordinate system when it has none
  std::string region_file = "region.fil";
  int start_year = 0;
  int end_year = 10;
  bool quiet = false;  // no progress
};

struct ImportSummary {
  int nrows = 0;
  int ncols = 0;
  int types = 0;
  int regions = 0;
  int factors = 0;
  long long cells_inside = 0;
  double cell_area_ha = 0;
  long long cells_outside_regions = 0;  // left out of the study area, no region covering them
  std::vector<std::string> notes;       // what the user should know
  bool beyond_classic_limits = false;
};

// Writes the study area; throws GisError with one clear line on failure.
ImportSummary Import_study_area(const ImportRequest& request);

// "108 x 128 cells, 5 types, 1 region, 12 factors": the limits a run keeps
// without --large.
bool Within_classic_limits(int nrows, int ncols, int types, int regions, int factors);

}  // namespace tervano::gis
