#include "input/input.h"

namespace tervano {

void Read_factors() {}
void Update_drivers() {}
void Read_locspec() {}

}  // namespace tervano
