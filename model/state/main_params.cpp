#include "state/state.h"

namespace tervano {

void Read_main() {}

}  // namespace tervano
