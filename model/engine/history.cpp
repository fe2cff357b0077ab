#include "engine/engine.h"

namespace tervano {

void Update_age() {}

}  // namespace tervano
