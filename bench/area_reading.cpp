/*
 * Lists nine grid files: three of integer codes, then six of reals, sc1gr0.fil to sc1gr5.fil.
 */
#include "area_reading.h"

namespace tervano::bench {

std::vector<AreaGridFile> Area_grid_files() {
  std::vector<AreaGridFile> files = {{"region.fil", false}, {"cov_all.0", false}, {"age.0", false}};
  for (int f = 0; f < 6; ++f) files.push_back({"sc1gr" + std::to_string(f) + ".fil", true});
  return files;
}

}  // namespace tervano::bench
