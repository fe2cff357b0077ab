// The location factor grids, their yearly replacements and the
// location-specific additions, each loaded into its slot of state.grids.
#include <string>

#include "input/input.h"
#include "input/tokens.h"
#include "output/file_replacement.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

std::string Standing_file_name(int factor) { return "sc1gr" + std::to_string(factor) + ".fil"; }

std::string Year_file_name(int factor) {
  return "sc1gr" + std::to_string(factor) + "." + std::to_string(state.year);
}

// What failed: the standing file's name, or the failure of its replacement
// with the system's reason.
[[noreturn]] void Fail_standing_file(const std::string& what) {
  Fatal("\n\n\n\n\n ERROR: %s \n\n\n\n\n", what.c_str());
}

// The year file of a changing factor becomes its standing file for good
// (a later run starts from it), and its values fill the factor's slot. The
// standing file is replaced whole: a run killed or stopped by a full disk
// here leaves the old one, which a later run can still read.
void Update_driver(int factor) {
  const std::string year_name = Year_file_name(factor);
  const std::string standing_name = Standing_file_name(factor);
  std::string bytes;
  if (!Read_whole_file(year_name, bytes)) Fatal("\n\n\n\n NO NEW FILE %s \n\n", year_name.c_str());
  const std::string failure = Replace_file_with(standing_name, bytes);
  if (!failure.empty()) Fail_standing_file(failure);
  TokenReader reader;
  if (!Open_grid_file(reader, standing_name, year_name)) Fail_standing_file(standing_name);
  Read_grid(reader, state.grids[factor]);
}

}  // namespace

void Read_factors() {
  Console("\r loading");
  for (int i = 0; i < state.n_total_factors; ++i) {
    TokenReader reader;
    if (!Open_grid_file(reader, Standing_file_name(i))) Fatal(" sc1gr* file missing \n");
    Read_grid(reader, state.grids[i]);
  }
}

void Update_drivers() {
  for (int i = 0; i < state.n_changing; ++i) Update_driver(state.changing_drivers[i]);
}

void Read_locspec() {
  Console("\r loading location specific additions");
  for (int t = 0; t < state.n_cover; ++t) {
    TokenReader reader;
    if (!Open_grid_file(reader, "locspec" + std::to_string(t) + ".fil"))
      Fatal(" locspec* file missing \n");
    Read_grid(reader, state.grids[Locspec_slot(t)]);
  }
}

}  // namespace tervano
