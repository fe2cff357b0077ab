#include "distributed/mpi_parts.h"

#include <stdexcept>

#include "distributed/row_split.h"
#include "state/state.h"

namespace tervano::distributed {

MpiParts::MpiParts(MPI_Comm comm) {
  MPI_Comm_dup(comm, &comm_);
  MPI_Comm_rank(comm_, &rank_);
}

MpiParts::~MpiParts() { MPI_Comm_free(&comm_); }

RowBlock MpiParts::Rows_of_year(const ModelState& state) {
  int size = 1;
  MPI_Comm_size(comm_, &size);
  blocks_ = Split_rows(state.region_map.data(), state.nrows, state.ncols, size);
  return blocks_[rank_];
}

void MpiParts::Sum_counts(int* values, int n) {
  MPI_Allreduce(MPI_IN_PLACE, values, n, MPI_INT, MPI_SUM, comm_);
}

void MpiParts::Join_rows(std::int32_t* grid, int ncols) {
  const int parts = static_cast<int>(blocks_.size());
  cell_counts_.resize(parts);
  first_cells_.resize(parts);
  for (int p = 0; p < parts; ++p) {
    // MPI counts cells in int: a grid of up to 2147483647 cells fits.
    first_cells_[p] = blocks_[p].first * ncols;
    cell_counts_[p] = (blocks_[p].end - blocks_[p].first) * ncols;
  }
  static_assert(sizeof(std::int32_t) == sizeof(int));
  MPI_Allgatherv(MPI_IN_PLACE, 0, MPI_DATATYPE_NULL, grid, cell_counts_.data(), first_cells_.data(),
                 MPI_INT, comm_);
}

}  // namespace tervano::distributed
