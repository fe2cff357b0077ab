// Read_initial_ages: the initial age map "age.0", read when the land-use
// history is not drawn at random.
#include "input/input.h"
#include "input/tokens.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

void Read_initial_ages() {
  TokenReader reader;
  if (!Open_grid_file(reader, "age.0")) Fatal("no file: age.0");
  Read_grid(reader, state.age_map);
}

}  // namespace tervano
