// The iteration sets of the input check: one for the whole area, or one a
// region when region_switch is 1; a protected cell counts for its region.
#pragma once

#include "check/main_file.h"

namespace tervano::check {

inline constexpr int NODATA_CODE = -9999;
inline constexpr int PROTECTED_BASE_CODE = -9998;
inline constexpr int PROTECTED_LIMIT_CODE = -9900;

inline int Sets(const MainParameters& m) { return m.region_switch == 1 ? m.n_regions : 1; }

// The iteration set a region code counts for, or -1 (no data).
inline int Set_of(int code, const MainParameters& m) {
  if (code == NODATA_CODE || code == PROTECTED_LIMIT_CODE) return -1;
  const int region = code < PROTECTED_LIMIT_CODE ? code - PROTECTED_BASE_CODE : code;
  if (region < 0) return -1;
  return m.region_switch == 1 ? region : 0;
}

}  // namespace tervano::check
