// Read_initial_ages: the initial age map "age.0", read when the land-use
// history is not drawn at random.
#include "input/input.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

void Read_initial_ages(RunContext& run) {
  ModelState& state = run.state;
  RunLog& log = run.log;
  TokenReader reader(log, run.folders.study);
  if (!Open_grid_file(run, reader, "age.0")) Fatal(log, "no file: age.0");
  Read_grid(state, reader, state.age_map);
}

}  // namespace tervano
