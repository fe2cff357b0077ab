// Whether an MPI launcher (mpirun, srun) started this process: asked
// without MPI, so that a program built without it can refuse to run as
// several copies of one ensemble that would write over each other.
#pragma once

namespace tervano::ensemble {

// The environment names the process's rank.
bool Started_by_mpi_launcher();

}  // namespace tervano::ensemble
