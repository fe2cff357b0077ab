// The maps of a finished run as GeoTIFFs: the land-cover maps with the
// colour table and class names of classes.csv, the age maps, the
// probability and influence maps, each with the coordinate system of its
// ".prj" sidecar and the georeference of its header.
#pragma once

#include <string>
#include <vector>

namespace tervano::gis {

struct ExportRequest {
  // The study area's folder (main.1, classes.csv, the .prj sidecars, the
  // initial maps), and the folder of the run's outputs (log.fil and the
  // maps it wrote; "": the study area's folder; a relative path is taken
  // from the study area's folder).
  std::string run_dir = ".";
  std::string run_outputs;
  std::string output_dir;         // "" : the folder of the run's outputs
  std::vector<std::string> maps;  // names of the run's maps; none: every map of the run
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

// The maps of a run: cov_all.N, age.N, prob1_C.N, infl_C.N (sorted by
// kind, then name); the initial maps of the study area's folder and the
// run's maps in the folder of its outputs ("": the same), with a log.fil
// there only the initial maps and those its run wrote, not those an
// earlier run left.
std::vector<std::string> Run_maps(const std::string& run_dir, const std::string& run_outputs = "");

}  // namespace tervano::gis
