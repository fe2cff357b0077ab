#include "input/input.h"

namespace tervano {

void Read_demand() {}

}  // namespace tervano
