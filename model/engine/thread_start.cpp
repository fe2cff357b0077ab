#include "engine/thread_start.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "engine/allocation_plan.h"
#include "engine/parallel.h"
#include "state/memory.h"
#include "state/state.h"

namespace tervano {

namespace {

// Threads that wait until the last one has been started, so that their
// stacks are all taken at once, as the runtime's team takes them.
class WaitingThreads {
 public:
  // Starts up to `count` threads; how many could be is Started().
  explicit WaitingThreads(int count) {
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      pthread_t thread;
      if (pthread_create(&thread, nullptr, &WaitingThreads::Wait, this) != 0) break;
      threads_.push_back(thread);
    }
  }
  ~WaitingThreads() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    released_signal_.notify_all();
    for (pthread_t thread : threads_) pthread_join(thread, nullptr);
  }
  WaitingThreads(const WaitingThreads&) = delete;
  WaitingThreads& operator=(const WaitingThreads&) = delete;

  int Started() const { return static_cast<int>(threads_.size()); }

 private:
  static void* Wait(void* self) {
    auto* threads = static_cast<WaitingThreads*>(self);
    std::unique_lock<std::mutex> lock(threads->mutex_);
    threads->released_signal_.wait(lock, [threads] { return threads->released_; });
    return nullptr;
  }

  std::vector<pthread_t> threads_;
  std::mutex mutex_;
  std::condition_variable released_signal_;
  bool released_ = false;
};

// The stack a new thread takes by default, as the runtime's threads do.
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
  const long cells = static_cast<long>(state.nrows) * state.ncols;
  return std::max(Threads_for(state.threads, cells / MIN_CELLS_PER_THREAD),
                  Threads_for(state.threads, cells / OPEN_PIECE + Iteration_sets(state)));
}

void Start_parallel_threads(const ModelState& state) {
  const int threads = Threads_of_parallel_steps(state);
  if (threads <= 1) return;
  {
    // The calling thread is one of the team.
    const WaitingThreads trial(threads - 1);
    if (trial.Started() < threads - 1)
      throw MemoryShortage("start " + std::to_string(threads) + " threads",
                           static_cast<std::size_t>(threads - 1) * Default_stack_bytes());
  }
  // The runtime keeps the team it starts here for the steps to come.
  Parallel_for(threads, threads, [](long) {});
}

}  // namespace tervano
