// The ensemble over MPI ranks (mpirun -np P tervano-ensemble ...): member
// k runs on rank k mod P; rank 0 merges the other ranks' member records and
// summaries and writes the ensemble's files, the same bytes as one process
// writes; every rank ends with the same status.
#pragma once

#include <string>

#include "ensemble/run/ensemble_end.h"
#include "ensemble/run/mpi_launch.h"
#include "ensemble/run/runner.h"

namespace tervano::ensemble {

// MPI from MPI_Init to MPI_Finalize.
class MpiSession {
 public:
  MpiSession(int& argc, char**& argv);
  ~MpiSession();
  MpiSession(const MpiSession&) = delete;
  MpiSession& operator=(const MpiSession&) = delete;
  int Rank() const { return rank_; }
  int Size() const { return size_; }

 private:
  int rank_ = 0;
  int size_ = 1;
};

struct RanksEnd {
  EnsembleEnd end;
  std::string error;  // why the ensemble could not run (status ENSEMBLE_FATAL)
};

// This rank's share of the ensemble, and at the end the ensemble's files
// on rank 0. Collective: every rank calls it and every rank returns the
// same end, whatever failed on any of them.
RanksEnd Run_ensemble_over_ranks(EnsembleConfig config, SummarySink& summary,
                                 const MemberVariation& variation, EnsembleEvents& events,
                                 const MpiSession& mpi);

}  // namespace tervano::ensemble
