// The program files' version data, shared by tervano and tervano-batch.
#pragma once

#include <cstdio>

namespace tervano {

inline constexpr const char* FILE_VERSION = "2.3.0.0";
inline constexpr const char* PRODUCT_VERSION = "1.0.0.0";
inline constexpr const char* FILE_DESCRIPTION = "The Tervano model";

// "<program> (The Tervano model) file version ..., product version ..."
inline void Print_version(const char* program) {
  std::printf("%s (%s) file version %s, product version %s\n", program, FILE_DESCRIPTION,
              FILE_VERSION, PRODUCT_VERSION);
}

}  // namespace tervano
