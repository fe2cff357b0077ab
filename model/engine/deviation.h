// How far an allocated area lies from its demand, as the demand comparison
// and the input check measure it.
#pragma once

#include <cmath>

namespace tervano {

// The deviation in iteration mode 0 (percent of the demand) or 1 (area
// units); false for any other mode, which takes none. No demand: no
// deviation while nothing is allocated, a full one otherwise.
inline bool Deviation_in_mode(int mode, double area, double demand, double& dev) {
  if (mode == 0) {
    if (demand == 0) {
      dev = area == 0 ? 0 : 100;
    } else {
      dev = std::fabs((area - demand) / demand * 100);
    }
    return true;
  }
  if (mode == 1) {
    dev = std::fabs(area - demand);
    return true;
  }
  return false;
}

}  // namespace tervano
