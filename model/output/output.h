// The map writer.
#pragma once

#include "run/run_context.h"

namespace tervano {

void Write_maps(RunContext& run);  // the year's land-cover, probability, age and influence maps

}  // namespace tervano
