// One run of a study area over every MPI rank (mpirun -np P tervano-batch
// --mpi ...): each rank allocates its block of rows, every rank takes the
// same decisions, and the files are rank 0's, the bytes of one process's
// run. The other ranks write their copies into a scratch folder of their
// own, removed at the end.
#pragma once

#include <functional>

#include "host/run_events.h"
#include "run/run.h"

namespace tervano::distributed {

// MPI from MPI_Init to MPI_Finalize.
class RanksSession {
 public:
  RanksSession(int& argc, char**& argv);
  ~RanksSession();
  RanksSession(const RanksSession&) = delete;
  RanksSession& operator=(const RanksSession&) = delete;
  int Rank() const { return rank_; }
  int Size() const { return size_; }

 private:
  int rank_ = 0;
  int size_ = 1;
};

// This rank's part of the run of request; events are this rank's front
// end (rank 0's shows the run; another rank's may ask it to stop). started
// sees the run before it executes. Collective: every rank returns the same exit status. A rank
// whose run failed alone ends every rank within seconds, with its reason
// and its status.
int Run_in_parts(const RanksSession& ranks, RunRequest request, RunEvents& events,
                 const std::function<void(Run&)>& started);

}  // namespace tervano::distributed
