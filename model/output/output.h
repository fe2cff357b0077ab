// The map writer.
#pragma once

namespace tervano {

void Write_maps();  // the year's land-cover, probability, age and influence maps

}  // namespace tervano
