// Run directories for the tests of the views and the report: a small one
// written by hand, the finished Olinda run of the golden cases, and an
// independent reading of a log's figures to check them against.
#pragma once

#include <string>
#include <vector>

#include "test_dir.h"

namespace tervano::testing {

// A 3 x 4 study area of two types over two years, with headers, a log of
// the run with its iteration lines, and classes.csv:
//   cov_all.0  cov_all.1  cov_all.2    (-9999 in the bottom-right cell)
//   0 0 1 1    0 1 1 1    1 1 1 1
//   0 0 1 1    0 0 1 1    0 0 1 1
//   0 0 1 X    0 0 1 X    0 0 1 X
void Write_small_run();

// The finished Olinda run (15 years of 108 x 110 cells, the outputs of
// its golden case and the initial map) copied into the current directory.
void Copy_olinda_run();

// A year's figures as the log gives them, read by a reading of its own:
// the demand lines and the last iteration line of the year.
struct Logged_year {
  int index = 0;
  std::vector<double> demand;
  std::vector<double> allocated;
  int passes = 0;
  double largest = 0, average = 0;
};
std::vector<Logged_year> Logged_years(const std::string& log_text, int n_cover);

// The cells of each type 0 to n_types - 1 in a grid's text (header lines,
// which begin with a letter, passed over).
std::vector<long> Cells_of_types(const std::string& grid_text, int n_types);

}  // namespace tervano::testing
