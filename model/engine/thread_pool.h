// The helper threads of a run's parallel steps, started once and kept for
// the steps to come.
//
// A helper that waits keeps its core only for the short gap between two
// steps, then gives it to whoever wants it and sleeps; and a step never
// waits for a helper that has not begun: the pieces of a step are
// cut into one block per thread, each thread takes the pieces of its own
// block first and then what is left of the others', and the calling thread
// takes whatever no helper has. So on a machine whose cores are all busy,
// a helper that gets no core leaves its block to the others and the step
// takes about as long as on one thread; on an idle machine each thread
// keeps to its block, the same cells pass after pass.
//
// Which thread runs a piece never changes a result: every piece writes
// only its own part, and what is added up across pieces is added in
// piece order afterwards.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tervano {

// One piece of a step: body is the step's callable, index the piece.
using PieceFunction = void (*)(void* body, long index);

class HelperThreads {
 public:
  HelperThreads();
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;
  ~HelperThreads();

  // Makes sure there are at least `count` helpers. False when one of them
  // could not be started; those this call started are then stopped again.
  bool Start(int count);
  int Count() const { return static_cast<int>(helpers_.size()); }

  // Runs pieces 0 .. n - 1 on the calling thread and up to threads - 1
  // helpers, starting helpers that are missing (fewer if fewer can be
  // started). A step that finds another one under way (a step inside a
  // step, or two threads at once) runs on its own thread alone.
  void Run(long n, int threads, PieceFunction piece, void* body);

 private:
  struct Helper;
  struct Block;

  int Helpers_for(int wanted);
  void Open(long n, int participants, PieceFunction piece, void* body);
  void Close();
  void Join(int participant);
  // A piece that throws ends the process: its step cannot be left half done.
  void Take_pieces(int participant) noexcept;
  static void* Helper_main(void* helper);
  void Stop_from(int first);

  std::vector<std::unique_ptr<Helper>> helpers_;
  std::unique_ptr<Block[]> blocks_;
  int block_capacity_ = 0;
  pid_t process_;  // a fork's child has none of the helpers

  // The step under way, set while no helper looks at it.
  PieceFunction piece_ = nullptr;
  void* body_ = nullptr;
  long n_ = 0;
  int participants_ = 0;

  std::atomic<bool> busy_{false};  // a thread is inside a step
  std::atomic<bool> open_{false};  // helpers may take pieces
  std::atomic<int> active_{0};     // helpers looking at the step
  std::atomic<long> done_{0};      // pieces finished
};

}  // namespace tervano
