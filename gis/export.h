// The maps of a finished run as GeoTIFFs: the land-cover maps with the
// colour table and class names of classes.csv, the age maps, the
// probability and influence maps, each with the coordinate system of its
// ".prj" sidecar and the georeference of its header.
#pragma once

#include <string>
#include <vector>

namespace tervano::gis {

struct ExportRequest {
  std::string run_dir = ".";
  std::string output_dir;         // "" : the run directory
  std::vector<std::string> maps;  // names in the run directory; none: every map of the run
  std::string format = "COG";     // COG (Cloud Optimized GeoTIFF) or GTiff (tiled)
  bool quiet = false;             // no progress
  bool overwrite = false;         // replace GeoTIFFs already there (else refused)
};

struct ExportSummary {
  std::vector<std::string> written;  // paths of the GeoTIFFs
  std::vector<std::string> notes;
};

// Throws GisError with one clear line on failure.
ExportSummary Export_run(const ExportRequest& request);

// The maps of the run in a directory: cov_all.N, age.N, prob1_C.N,
// infl_C.N (sorted by kind, then name); with a log.fil only the initial
// maps and those its run wrote, not those an earlier run left.
std::vector<std::string> Run_maps(const std::string& run_dir);

}  // namespace tervano::gis
