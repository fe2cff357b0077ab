// The grid files of the synthetic large study area (synthetic_files.h), for
// the benchmarks that read them as a run does.
#pragma once

#include <string>
#include <vector>

namespace tervano::bench {

struct AreaGridFile {
  std::string name;
  bool reals;  // a location factor; else integer codes
};

// The region map, the initial cover and ages, and the location factors.
std::vector<AreaGridFile> Area_grid_files();

}  // namespace tervano::bench
