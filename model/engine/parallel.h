// The loops that the steps of a year spread over threads. Each index is
// one piece of work (rows of a grid, a piece of the open cells) whose
// results do not depend on the others', so every thread count gives the
// same bits; a single thread runs the plain loop.
#pragma once

#include "engine/thread_pool.h"
#include "state/state.h"

namespace tervano {

// The threads of the parallel steps: the run request's number (requested),
// or one per core this process may run on when it is 0.
int Thread_count(int requested);

// The threads for n pieces of work: at most one per piece.
inline int Threads_for(int requested, long n) {
  const int threads = Thread_count(requested);
  return n < threads ? static_cast<int>(n < 1 ? 1 : n) : threads;
}

// The run's helper threads, made at the first call.
HelperThreads& Helpers_of(ModelState& state);

// body(i) for every i from 0 to n - 1, on up to `threads` threads: the
// calling one and the run's helpers.
template <class Body>
void Parallel_for(ModelState& state, long n, int threads, Body body) {
  if (threads <= 1) {
    for (long i = 0; i < n; ++i) body(i);
    return;
  }
  Helpers_of(state).Run(
      n, threads, [](void* b, long i) { (*static_cast<Body*>(b))(i); }, &body);
}

// The fewest cells a thread is given: a classic study area runs on one.
inline constexpr long MIN_CELLS_PER_THREAD = 16384;

// Rows of a grid, spread over the run's threads.
template <class Body>
void Parallel_rows(ModelState& state, int nrows, int ncols, Body body) {
  const long cells = static_cast<long>(nrows) * ncols;
  const int threads = Threads_for(state.threads, cells / MIN_CELLS_PER_THREAD);
  Parallel_for(state, nrows, threads, [&](long row) { body(static_cast<int>(row)); });
}

}  // namespace tervano
