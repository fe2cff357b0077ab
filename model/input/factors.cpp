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

std::string Year_file_name(const ModelState& state, int factor) {
  return "sc1gr" + std::to_string(factor) + "." + std::to_string(state.year);
}

// What failed: the standing file's name, or the failure of its replacement
// with the system's reason.
[[noreturn]] void Fail_standing_file(RunLog& log, const std::string& what) {
  Fatal(log, "\n\n\n\n\n ERROR: %s \n\n\n\n\n", what.c_str());
}

// The year file of a changing factor becomes its standing file for good
// (a later run starts from it), and its values fill the factor's slot. The
// standing file is replaced whole: a run killed or stopped by a full disk
// here leaves the old one, which a later run can still read.
void Update_driver(RunContext& run, int factor) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  const std::string year_name = Year_file_name(state, factor);
  const std::string standing_name = Standing_file_name(factor);
  std::string bytes;
  if (!Read_whole_file(run.folders.Study(year_name), bytes, year_name))
    Fatal(log, "\n\n\n\n NO NEW FILE %s \n\n", year_name.c_str());
  const std::string failure = Replace_file_with(run.folders.Output(standing_name), bytes);
  if (!failure.empty()) Fail_standing_file(log, failure);
  TokenReader reader(log, run.folders.output);
  if (!Open_grid_file(run, reader, standing_name, year_name))
    Fail_standing_file(log, standing_name);
  Read_grid(state, reader, state.grids[factor]);
}

}  // namespace

void Read_factors(RunContext& run) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  Console(run.events, "\r loading");
  for (int i = 0; i < state.n_total_factors; ++i) {
    TokenReader reader(log, run.folders.study);
    if (!Open_grid_file(run, reader, Standing_file_name(i))) Fatal(log, " sc1gr* file missing \n");
    Read_grid(state, reader, state.grids[i]);
  }
}

void Update_drivers(RunContext& run) {
  const ModelState& state = run.state;
  for (int i = 0; i < state.n_changing; ++i) Update_driver(run, state.changing_drivers[i]);
}

void Read_locspec(RunContext& run) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  Console(run.events, "\r loading location specific additions");
  for (int t = 0; t < state.n_cover; ++t) {
    TokenReader reader(log, run.folders.study);
    if (!Open_grid_file(run, reader, "locspec" + std::to_string(t) + ".fil"))
      Fatal(log, " locspec* file missing \n");
    Read_grid(state, reader, state.grids[Locspec_slot(state, t)]);
  }
}

}  // namespace tervano
