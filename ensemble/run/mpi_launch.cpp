/*
 * Tells an MPI launch by environment variables alone: one being set is enough, even to an empty
 * value.
 */
#include "ensemble/run/mpi_launch.h"

#include <cstdlib>
#include <initializer_list>

namespace tervano::ensemble {

bool Started_by_mpi_launcher() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"})
    if (std::getenv(name) != nullptr) return true;
  return false;
}

}  // namespace tervano::ensemble
