// The synthetic study area of the benchmarks, for the tests over ranks.
#pragma once

#include <filesystem>

#include "synthetic_files.h"

namespace tervano::testing {

// Writes the synthetic area of nrows x ncols cells into folder (made if
// missing); the current directory stays as it was.
inline void Write_synthetic_area(const std::filesystem::path& folder, int nrows, int ncols) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  bench::Write_synthetic_files(nrows, ncols);
  std::filesystem::current_path(here);
}

}  // namespace tervano::testing
