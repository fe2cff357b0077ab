// The text files of a study area made by tervano-import.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "gdal_support.h"
#include "input/classes.h"

namespace tervano::gis {

struct StudyArea {
  GridFrame frame;
  const OGRSpatialReference* crs = nullptr;  // none: no ".prj" sidecars
  double cell_area_ha = 0;
  std::vector<CoverClass> classes;  // by type number
  int regions = 1;
  int start_year = 0;
  int end_year = 10;
  std::vector<std::vector<double>> areas;  // year-0 hectares by region and type
};

// "sc1gr<factor>.fil" with its ".prj"; values exact to the bit.
void Write_factor(const StudyArea& area, const std::filesystem::path& dir, int factor,
                  const std::vector<float>& values);

// cov_all.0, age.0, the region file, main.1 with main.1.txt, demand.in1,
// year0_areas.csv, allow.txt, alloc1.reg, classes.csv and the ".prj"
// sidecars of every map a run reads or writes. Returns the tolerances
// chosen for main.1, in words.
std::string Write_study_area(const StudyArea& area, const std::filesystem::path& dir,
                             const std::string& region_file, const std::vector<int>& cover_map,
                             const std::vector<int>& region_map, int factors);

}  // namespace tervano::gis
