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

MpiParts::MpiParts(MPI_Comm comm) {
  MPI_Comm_dup(comm, &comm_);
  MPI_Comm_rank(comm_, &rank_);
  MPI_Comm_size(comm_, &size_);
  MPI_Comm local;
  MPI_Comm_split_type(comm_, MPI_COMM_TYPE_SHARED, rank_, MPI_INFO_NULL, &local);
  MPI_Comm_size(local, &local_size_);
  MPI_Comm_free(&local);
}

MpiParts::~MpiParts() { MPI_Comm_free(&comm_); }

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

void MpiParts::Send_text(std::string_view piece) {
  // Pieces are a band of a map's rows: far below INT_MAX bytes.
  MPI_Send(piece.data(), static_cast<int>(piece.size()), MPI_CHAR, 0, TEXT_TAG, comm_);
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
