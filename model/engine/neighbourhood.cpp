#include "engine/engine.h"

namespace tervano {

void Calc_neigh() {}

}  // namespace tervano
