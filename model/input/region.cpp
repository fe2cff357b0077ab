#include "input/input.h"

namespace tervano {

void Read_region() {}

}  // namespace tervano
