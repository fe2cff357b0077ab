#include "engine/thread_pool.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <new>

namespace tervano {

namespace {

constexpr std::size_t CACHE_LINE = 64;

// A waiting thread first keeps its core for SPINNING_WAIT, long enough for
// the gap between two steps of a pass; then gives it to whoever wants it
// until YIELDING_WAIT; then sleeps (the gap between two years).
constexpr std::chrono::microseconds SPINNING_WAIT{100};
constexpr std::chrono::microseconds YIELDING_WAIT{300};

// Tells the core that this thread only waits (x86's pause).
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until value is no longer old. A yield returns at once on an idle
// core, so there the change is seen within microseconds and needs no
// wake-up; on a busy core every other thread that wants it runs first.
template <class T>
void Wait_while(const std::atomic<T>& value, T old) {
  const auto start = std::chrono::steady_clock::now();
  while (value.load(std::memory_order_acquire) == old) {
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited > YIELDING_WAIT) {
      value.wait(old, std::memory_order_acquire);
      return;
    }
    if (waited > SPINNING_WAIT)
      sched_yield();
    else
      for (int i = 0; i < 16; ++i) Pause();
  }
}

}  // namespace

// The pieces of one thread's block, from next up to end: whoever takes a
// piece moves next on, so each piece is taken once.
struct alignas(CACHE_LINE) HelperThreads::Block {
  std::atomic<long> next{0};
  long end = 0;
};

struct alignas(CACHE_LINE) HelperThreads::Helper {
  // Moved on for every step the helper is asked to join; the helper sleeps
  // on it between steps.
  std::atomic<std::uint32_t> call{0};
  std::atomic<bool> stop{false};
  HelperThreads* team = nullptr;
  int participant = 0;  // the calling thread is 0
  pthread_t thread{};
};

HelperThreads::HelperThreads() : process_(getpid()) {}

HelperThreads::~HelperThreads() {
  // In the child of a fork only the forking thread lives on: the helpers
  // are gone, so none is joined.
  if (getpid() == process_) Stop_from(0);
}

bool HelperThreads::Start(int count) {
  if (getpid() != process_) {
    helpers_.clear();  // a fork's child: start its own
    process_ = getpid();
  }
  const int before = Count();
  if (count <= before) return true;
  if (block_capacity_ < count + 1) {
    blocks_ = std::make_unique<Block[]>(static_cast<std::size_t>(count) + 1);
    block_capacity_ = count + 1;
  }
  helpers_.reserve(static_cast<std::size_t>(count));
  while (Count() < count) {
    auto helper = std::make_unique<Helper>();
    helper->team = this;
    helper->participant = Count() + 1;
    if (pthread_create(&helper->thread, nullptr, &HelperThreads::Helper_main, helper.get()) != 0) {
      Stop_from(before);
      return false;
    }
    helpers_.push_back(std::move(helper));
  }
  return true;
}

void HelperThreads::Run(long n, int threads, PieceFunction piece, void* body) {
  if (threads <= 1 || n < 2 || busy_.exchange(true, std::memory_order_acquire)) {
    for (long i = 0; i < n; ++i) piece(body, i);
    return;
  }
  const int helpers = Helpers_for(threads - 1);
  if (helpers == 0) {
    for (long i = 0; i < n; ++i) piece(body, i);
  } else {
    Open(n, helpers + 1, piece, body);
    for (int h = 0; h < helpers; ++h) {
      helpers_[h]->call.fetch_add(1, std::memory_order_release);
      helpers_[h]->call.notify_one();
    }
    Take_pieces(0);
    Close();
  }
  busy_.store(false, std::memory_order_release);
}

// Helpers that the run did not start are started at their first step; one
// that cannot be started leaves its work to the others.
int HelperThreads::Helpers_for(int wanted) {
  if (Count() < wanted) {
    try {
      Start(wanted);
    } catch (const std::bad_alloc&) {
    }
  }
  return std::min(wanted, Count());
}

void HelperThreads::Open(long n, int participants, PieceFunction piece, void* body) {
  for (int t = 0; t < participants; ++t) {
    blocks_[t].next.store(t * n / participants, std::memory_order_relaxed);
    blocks_[t].end = (t + 1) * n / participants;
  }
  piece_ = piece;
  body_ = body;
  n_ = n;
  participants_ = participants;
  done_.store(0, std::memory_order_relaxed);
  open_.store(true, std::memory_order_seq_cst);
}

// Waits for the pieces that helpers have taken, then for every helper that
// still looks at the step to leave it, so that the next step can be set up.
void HelperThreads::Close() {
  for (long d = done_.load(std::memory_order_acquire); d != n_;
       d = done_.load(std::memory_order_acquire))
    Wait_while(done_, d);
  open_.store(false, std::memory_order_seq_cst);
  for (int a = active_.load(std::memory_order_seq_cst); a != 0;
       a = active_.load(std::memory_order_seq_cst))
    Wait_while(active_, a);
}

// A helper's part of the step it was called for, if that step is still
// open: a helper that wakes late finds it closed and goes back to sleep.
void HelperThreads::Join(int participant) {
  active_.fetch_add(1, std::memory_order_seq_cst);
  if (open_.load(std::memory_order_seq_cst) && participant < participants_)
    Take_pieces(participant);
  if (active_.fetch_sub(1, std::memory_order_release) == 1) active_.notify_all();
}

// The thread's own block first, then what is left of the others'.
void HelperThreads::Take_pieces(int participant) noexcept {
  long taken = 0;
  for (int k = 0; k < participants_; ++k) {
    Block& block = blocks_[(participant + k) % participants_];
    for (long i = block.next.fetch_add(1, std::memory_order_relaxed); i < block.end;
         i = block.next.fetch_add(1, std::memory_order_relaxed)) {
      piece_(body_, i);
      ++taken;
    }
  }
  if (taken > 0 && done_.fetch_add(taken, std::memory_order_acq_rel) + taken == n_)
    done_.notify_all();
}

void* HelperThreads::Helper_main(void* helper) {
  auto* self = static_cast<Helper*>(helper);
  std::uint32_t seen = 0;
  for (;;) {
    Wait_while(self->call, seen);
    seen = self->call.load(std::memory_order_acquire);
    if (self->stop.load(std::memory_order_acquire)) return nullptr;
    self->team->Join(self->participant);
  }
}

void HelperThreads::Stop_from(int first) {
  for (int h = first; h < Count(); ++h) {
    helpers_[h]->stop.store(true, std::memory_order_release);
    helpers_[h]->call.fetch_add(1, std::memory_order_release);
    helpers_[h]->call.notify_one();
  }
  for (int h = first; h < Count(); ++h) pthread_join(helpers_[h]->thread, nullptr);
  helpers_.resize(static_cast<std::size_t>(first));
}

}  // namespace tervano
