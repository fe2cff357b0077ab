#include "input/input.h"

namespace tervano {

void Read_allow() {}

}  // namespace tervano
