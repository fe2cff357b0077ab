// What the tools around a run (tervano-import, -export, -calibrate,
// -demand, -validate) share beyond their command line: one clear line and
// a non-zero status on failure, and files written whole.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

#include "output/file_replacement.h"

namespace tervano::tools {

inline constexpr int EXIT_FAILED = 1;

// A report or scenario file written whole, or not at all: a failed write
// is an error naming the file and the system's reason, and the file of
// that name stays as it was.
inline void Write_file(const std::string& name, const std::string& text) {
  Replace_file(name, text);
}

inline int Report_failure(const char* program, const std::exception& e) {
  std::fprintf(stderr, "%s: %s\n", program, e.what());
  return EXIT_FAILED;
}

}  // namespace tervano::tools
