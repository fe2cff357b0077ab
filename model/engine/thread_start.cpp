#include "engine/thread_start.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/allocation_plan.h"
#include "engine/parallel.h"
#include "state/memory.h"
#include "state/state.h"

namespace tervano {

namespace {

// The stack a new thread takes by default, as the helpers do.
std::size_t Default_stack_bytes() {
  pthread_attr_t attributes;
  std::size_t bytes = 0;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &bytes);
    pthread_attr_destroy(&attributes);
  }
  return bytes;
}

}  // namespace

int Threads_of_parallel_steps(const ModelState& state) {
  // Rows go to threads by MIN_CELLS_PER_THREAD cells; the allocation's open
  // cells by pieces of at most OPEN_PIECE cells of one set, so each set may
  // add one piece.
  const long cells = static_cast<long>(state.held.Count()) * state.ncols;
  return std::max(Threads_for(state.threads, cells / MIN_CELLS_PER_THREAD),
                  Threads_for(state.threads, cells / OPEN_PIECE + Iteration_sets(state)));
}

void Start_parallel_threads(ModelState& state) {
  const int threads = Threads_of_parallel_steps(state);
  if (threads <= 1) return;
  // The calling thread is one of them.
  if (!Helpers_of(state).Start(threads - 1))
    throw MemoryShortage("start " + std::to_string(threads) + " threads",
                         static_cast<std::size_t>(threads - 1) * Default_stack_bytes());
}

}  // namespace tervano
