// The command line of the ensemble program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ensemble/run/manifest.h"

namespace tervano::ensemble_program {

struct Options {
  std::vector<std::string> directories;  // -C/--dir, in the order given
  ensemble::EnsembleOptions ensemble;    // -n, --seed, --vary, the files, ...
  std::optional<std::uint32_t> seed;     // --seed S (default 1)
  std::string out;                       // -o OUT
  int jobs = 0;                          // --jobs: members at once; 0: one per core
  bool resume = false;
  std::optional<int> member;  // --member K: that member alone (a job-array task)
  std::string gather;         // --gather OUT: summarise a job array's members
  bool quiet = false;
};

// Reads argv into options. Returns the program's exit status when it ends
// here (help, version, wrong usage), nothing when the ensemble is to run.
std::optional<int> Parse_options(int argc, char** argv, Options& options);

bool Change_directories(const std::vector<std::string>& directories);

}  // namespace tervano::ensemble_program
