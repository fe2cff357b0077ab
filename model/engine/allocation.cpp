#include "engine/engine.h"

namespace tervano {

void Allocate() {}

}  // namespace tervano
