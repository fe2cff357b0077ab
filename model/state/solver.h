// The ways of finding a year's iteration variables between allocation
// passes.
#pragma once

namespace tervano {

enum class Solver {
  classic,  // the damped random step of every variable towards its demand
  fast,     // Newton steps on the allocated areas, their slopes learnt from the passes
};

}  // namespace tervano
