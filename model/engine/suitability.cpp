#include "engine/engine.h"

namespace tervano {

void Calc_prob() {}

}  // namespace tervano
