// The command line of the batch program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tervano::batch {

struct Options {
  std::vector<std::string> directories;  // -C/--dir, in the order given
  std::vector<std::string> files;        // DEMAND_FILE REGION_FILE
  std::string output_folder;             // --out: "" writes into the run directory
  std::string regression_file;           // --regression: "" reads alloc1.reg
  bool probability_maps_only = false;
  bool beep = false;
  bool check = false;                 // --check: check the inputs, run nothing
  bool large = false;                 // --large: the capacities of large study areas
  int threads = 0;                    // threads of the parallel steps; 0: one per core
  std::optional<std::uint32_t> seed;  // --seed: the random generator's seed
  bool fast_solver = false;           // --solver fast
  bool mpi = false;                   // --mpi: one run over every MPI rank
};

// Reads argv into options. Returns the program's exit status when it ends
// here (help, version, wrong usage), nothing when a run is to follow.
std::optional<int> Parse_options(int argc, char** argv, Options& options);

// Changes into each directory in turn; false (with a message) on failure.
bool Change_directories(const std::vector<std::string>& directories);

}  // namespace tervano::batch
