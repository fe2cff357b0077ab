// The environment of tervano-batch --mpi under mpirun in the tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace tervano::testing {

// The tests run on busy machines: the ranks wait for each other by
// yielding their cores, and are bound to none (mpirun binds one or two
// ranks to the first cores, where the ranks of every test would meet). The
// scratch folders of the ranks other than 0 go under scratch: those of
// ranks that a failure or a signal ends stay behind, in the test's own
// directory.
inline std::vector<std::pair<std::string, std::string>> Ranks_environment(
    const std::filesystem::path& scratch) {
  std::vector<std::pair<std::string, std::string>> environment = {
      {"OMPI_MCA_mpi_yield_when_idle", "1"},
      {"OMPI_MCA_hwloc_base_binding_policy", "none"},
      {"TMPDIR", scratch.string()}};
#ifdef TERVANO_UNDER_ASAN
  // OpenMPI leaves its own allocations behind at MPI_Finalize, in
  // components it has unloaded by then; the program's leaks are checked by
  // the runs in one process.
  const char* given = std::getenv("ASAN_OPTIONS");
  environment.emplace_back("ASAN_OPTIONS",
                           std::string(given != nullptr ? given : "") + ":detect_leaks=0");
#endif
  return environment;
}

}  // namespace tervano::testing
