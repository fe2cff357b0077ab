#include "distributed/mpi_parts.h"

#include <algorithm>
#include <stdexcept>

namespace tervano::distributed {

namespace {

constexpr unsigned long long TEXT_SLICE = 1ULL << 30;
// The tag of the pieces of text sent to part 0: the exchanges on the
// run's communicator are collective, so no other message has a tag.
constexpr int TEXT_TAG = 1;

}  // namespace

MpiParts::MpiParts(MPI_Comm comm, std::size_t max_text_in_flight)
    : max_text_in_flight_(max_text_in_flight) {
  MPI_Comm_dup(comm, &comm_);
  MPI_Comm_rank(comm_, &rank_);
  MPI_Comm_size(comm_, &size_);
  MPI_Comm local;
  MPI_Comm_split_type(comm_, MPI_COMM_TYPE_SHARED, rank_, MPI_INFO_NULL, &local);
  MPI_Comm_size(local, &local_size_);
  MPI_Comm_free(&local);
}

MpiParts::~MpiParts() {
  // Pieces still in flight belong to a run that failed while sending, and
  // rank 0 takes no more: MPI may drop them.
  for (PieceInFlight& piece : in_flight_) MPI_Request_free(&piece.request);
  MPI_Comm_free(&comm_);
}

void MpiParts::Sum_counts(int* values, int n) {
  MPI_Allreduce(MPI_IN_PLACE, values, n, MPI_INT, MPI_SUM, comm_);
}

void MpiParts::Sum_counts(long long* values, int n) {
  MPI_Allreduce(MPI_IN_PLACE, values, n, MPI_LONG_LONG, MPI_SUM, comm_);
}

void MpiParts::Gather(long long value, long long* every) {
  MPI_Allgather(&value, 1, MPI_LONG_LONG, every, 1, MPI_LONG_LONG, comm_);
}

void MpiParts::Share_text(std::string& text, int from) {
  unsigned long long size = text.size();
  MPI_Bcast(&size, 1, MPI_UNSIGNED_LONG_LONG, from, comm_);
  text.resize(size);
  // A text of more than INT_MAX bytes goes in slices MPI can count.
  for (unsigned long long at = 0; at < size; at += TEXT_SLICE) {
    const int length = static_cast<int>(std::min<unsigned long long>(TEXT_SLICE, size - at));
    MPI_Bcast(text.data() + at, length, MPI_CHAR, from, comm_);
  }
}

// The pieces go out without waiting for rank 0 to take them; rank 0 takes
// them in the order they were sent, for MPI keeps the order of the
// messages from one rank to another on one communicator with one tag.
void MpiParts::Send_text(std::string piece) {
  Free_taken_pieces();
  while (!in_flight_.empty() && text_in_flight_ + piece.size() > max_text_in_flight_)
    Wait_for_oldest_piece();
  PieceInFlight& sent = in_flight_.emplace_back();
  sent.text = std::move(piece);
  text_in_flight_ += sent.text.size();
  // Pieces are a band of a map's rows: far below INT_MAX bytes.
  MPI_Isend(sent.text.data(), static_cast<int>(sent.text.size()), MPI_CHAR, 0, TEXT_TAG, comm_,
            &sent.request);
}

void MpiParts::Finish_sending() {
  while (!in_flight_.empty()) Wait_for_oldest_piece();
}

// Rank 0 takes the pieces in order, so the oldest are done first; the test
// also lets MPI move the pieces on while this rank formats.
void MpiParts::Free_taken_pieces() {
  while (!in_flight_.empty()) {
    int taken = 0;
    MPI_Test(&in_flight_.front().request, &taken, MPI_STATUS_IGNORE);
    if (taken == 0) return;
    text_in_flight_ -= in_flight_.front().text.size();
    in_flight_.pop_front();
  }
}

void MpiParts::Wait_for_oldest_piece() {
  MPI_Wait(&in_flight_.front().request, MPI_STATUS_IGNORE);
  text_in_flight_ -= in_flight_.front().text.size();
  in_flight_.pop_front();
}

void MpiParts::Receive_text(int from, std::string& piece) {
  MPI_Status status;
  MPI_Probe(from, TEXT_TAG, comm_, &status);
  int length = 0;
  MPI_Get_count(&status, MPI_CHAR, &length);
  piece.resize(static_cast<std::size_t>(length));
  MPI_Recv(piece.data(), length, MPI_CHAR, from, TEXT_TAG, comm_, MPI_STATUS_IGNORE);
}

}  // namespace tervano::distributed
