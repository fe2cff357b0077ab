// The location factor grids, their yearly replacements and the
// location-specific additions, each loaded into its slot of state.grids.
#include <string>

#include "engine/cell_parts.h"
#include "input/input.h"
#include "input/tokens.h"
#include "output/file_copy.h"
#include "output/file_replacement.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

std::string Standing_file_name(int factor) { return "sc1gr" + std::to_string(factor) + ".fil"; }

std::string Year_file_name(const ModelState& state, int factor) {
  return "sc1gr" + std::to_string(factor) + "." + std::to_string(state.year);
}

// The messages that end the run: no year file, or the standing file's
// name or the failure of its replacement with the system's reason.
std::string No_year_file(const std::string& year_name) {
  return "\n\n\n\n NO NEW FILE " + year_name + " \n\n";
}
std::string Standing_file_failure(const std::string& what) {
  return "\n\n\n\n\n ERROR: " + what + " \n\n\n\n\n";
}

[[noreturn]] void Fail(RunLog& log, const std::string& message) {
  Fatal(log, "%s", message.c_str());
}

// The standing file's values from `folder` into the factor's slot.
void Read_standing_file(RunContext& run, const std::string& folder, int factor,
                        const std::string& year_name) {
  const std::string standing_name = Standing_file_name(factor);
  TokenReader reader(run.log, folder);
  if (!Open_grid_file(run, reader, standing_name, year_name))
    Fail(run.log, Standing_file_failure(standing_name));
  Read_grid(run.state, reader, run.state.grids[factor]);
}

// One process: the year file read whole and written as the standing file.
void Update_whole_driver(RunContext& run, int factor, const std::string& year_name) {
  std::string bytes;
  if (!Read_whole_file(run.folders.Study(year_name), bytes, year_name))
    Fail(run.log, No_year_file(year_name));
  const std::string failure =
      Replace_file_with(run.folders.Output(Standing_file_name(factor)), bytes);
  if (!failure.empty()) Fail(run.log, Standing_file_failure(failure));
  Read_standing_file(run, run.folders.output, factor, year_name);
}

// In parts: the first part copies the year file into the standing file a
// chunk at a time and tells every part how that went; every part then
// reads its rows of the standing file in the first part's folder.
void Update_driver_in_parts(RunContext& run, CellParts& parts, int factor,
                            const std::string& year_name) {
  std::string message;
  if (parts.Part() == 0) {
    std::string failure;
    const CopyEnd end = Replace_file_with_copy(run.folders.Output(Standing_file_name(factor)),
                                               run.folders.Study(year_name), failure);
    if (end == CopyEnd::source_unreadable) message = No_year_file(year_name);
    if (end == CopyEnd::not_written) message = Standing_file_failure(failure);
  }
  parts.Share_text(message, 0);
  if (!message.empty()) Fail(run.log, message);
  Read_standing_file(run, run.folders.maps, factor, year_name);
}

// The year file of a changing factor becomes its standing file for good
// (a later run starts from it), and its values fill the factor's slot. The
// standing file is replaced whole: a run killed or stopped by a full disk
// here leaves the old one, which a later run can still read.
void Update_driver(RunContext& run, int factor) {
  const std::string year_name = Year_file_name(run.state, factor);
  CellParts* parts = Row_parts(run.state);
  if (parts == nullptr)
    Update_whole_driver(run, factor, year_name);
  else
    Update_driver_in_parts(run, *parts, factor, year_name);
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
