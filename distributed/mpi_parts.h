// The parts of one run over MPI ranks: the exchanges of CellParts over the
// ranks of a communicator (all-reduce, all-gather, broadcast, and the
// point-to-point sends of the maps' rows to rank 0).
#pragma once

#include <mpi.h>

#include <cstddef>
#include <deque>
#include <string>

#include "engine/cell_parts.h"

namespace tervano::distributed {

// The text of a map's rows that a rank holds in flight to rank 0 at most:
// about a rank's whole share of a map of a large study area (a third of
// 4000 x 4000 cells of two-decimal values is some 40 MB), so that a rank
// formats its rows while rank 0 writes those of the ranks before it; and
// still a small part of what such a rank holds.
inline constexpr std::size_t MAX_TEXT_IN_FLIGHT = std::size_t{64} << 20;

class MpiParts : public CellParts {
 public:
  // The parts of every rank of comm (duplicated: the run's exchanges never
  // meet another message; a rank holds at most max_text_in_flight bytes of
  // text sent and not yet taken, or the one piece that is larger).
  explicit MpiParts(MPI_Comm comm, std::size_t max_text_in_flight = MAX_TEXT_IN_FLIGHT);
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
  void Send_text(std::string piece) override;
  void Finish_sending() override;
  void Receive_text(int from, std::string& piece) override;

 private:
  // A piece sent and not known to be taken: its text lives until then.
  struct PieceInFlight {
    std::string text;
    MPI_Request request = MPI_REQUEST_NULL;
  };
  void Free_taken_pieces();
  void Wait_for_oldest_piece();

  MPI_Comm comm_ = MPI_COMM_NULL;
  int rank_ = 0;
  int size_ = 1;
  int local_size_ = 1;  // the ranks that share this rank's memory
  std::size_t max_text_in_flight_;
  // Oldest first; a deque, for a piece's text must not move while MPI
  // sends it (a short text lives inside its string).
  std::deque<PieceInFlight> in_flight_;
  std::size_t text_in_flight_ = 0;
};

}  // namespace tervano::distributed
