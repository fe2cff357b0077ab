#include "input/input.h"

namespace tervano {

void Read_cover() {}

}  // namespace tervano
