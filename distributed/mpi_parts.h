// The parts of one run over MPI ranks: the exchanges of CellParts over the
// ranks of a communicator (all-reduce, all-gather, broadcast, and the
// point-to-point sends of the maps' rows to rank 0).
#pragma once

#include <mpi.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/cell_parts.h"

namespace tervano::distributed {

class MpiParts : public CellParts {
 public:
  // The parts of every rank of comm (duplicated: the run's exchanges never
  // meet another message).
  explicit MpiParts(MPI_Comm comm);
  ~MpiParts() override;
  MpiParts(const MpiParts&) = delete;
  MpiParts& operator=(const MpiParts&) = delete;

  int Part() const override { return rank_; }
  int Parts() const override { return size_; }
  int Parts_on_this_machine() const override { return local_size_; }
  void Sum_counts(int* values, int n) override;
  void Sum_counts(long long* values, int n) override;
  void Gather(long long value, long long* every) override;
  void Share_text(std::string& text, int from) override;
  void Send_text(std::string_view piece) override;
  void Receive_text(int from, std::string& piece) override;

 private:
  MPI_Comm comm_ = MPI_COMM_NULL;
  int rank_ = 0;
  int size_ = 1;
  int local_size_ = 1;  // the ranks that share this rank's memory
};

}  // namespace tervano::distributed
