// The loops that the steps of a year spread over threads. Each index is
// one piece of work (rows of a grid, a piece of the open cells) whose
// results do not depend on the others', so every thread count gives the
// same bits; a single thread runs the plain loop.
#pragma once

#include <cstddef>

namespace tervano {

// The threads of the parallel steps: the run request's number (requested),
// or one per core when it is 0.
int Thread_count(int requested);

// The threads for n pieces of work: at most one per piece.
inline int Threads_for(int requested, long n) {
  const int threads = Thread_count(requested);
  return n < threads ? static_cast<int>(n < 1 ? 1 : n) : threads;
}

template <class Body>
void Parallel_for(long n, int threads, Body body) {
  if (threads <= 1) {
    for (long i = 0; i < n; ++i) body(i);
    return;
  }
#pragma omp parallel for num_threads(threads) schedule(static)
  for (long i = 0; i < n; ++i) body(i);
}

// The fewest cells a thread is given: a classic study area runs on one.
inline constexpr long MIN_CELLS_PER_THREAD = 16384;

// Rows of a grid, spread over the threads.
template <class Body>
void Parallel_rows(int requested, int nrows, int ncols, Body body) {
  const long cells = static_cast<long>(nrows) * ncols;
  const int threads = Threads_for(requested, cells / MIN_CELLS_PER_THREAD);
  Parallel_for(nrows, threads, [&](long row) { body(static_cast<int>(row)); });
}

}  // namespace tervano
