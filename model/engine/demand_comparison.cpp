#include "engine/engine.h"

namespace tervano {

void Reset_iteration() {}
void Compare_demand() {}

}  // namespace tervano
