// The parts of one run on threads of one process, for tests: part p is the
// p-th thread of Run_each, and the exchanges meet at a barrier, so a test
// runs a study area in parts without MPI.
#pragma once

#include <barrier>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/cell_parts.h"

namespace tervano::testing {

class ThreadParts {
 public:
  explicit ThreadParts(int parts);
  ~ThreadParts();
  ThreadParts(const ThreadParts&) = delete;
  ThreadParts& operator=(const ThreadParts&) = delete;

  int Parts() const { return static_cast<int>(parts_.size()); }
  CellParts& Of(int part);
  // body(p) on a thread of its own for every part p; returns when every
  // thread has.
  void Run_each(const std::function<void(int part)>& body);

 private:
  class ThreadPart;
  struct Queue {
    std::mutex mutex;
    std::condition_variable changed;  // a piece sent or taken
    std::deque<std::string> pieces;
  };
  friend class ThreadPart;

  std::barrier<> meeting_;
  std::vector<std::vector<long long>> slots_;  // each part's values of an exchange
  std::string text_;
  std::vector<std::unique_ptr<Queue>> queues_;  // pieces sent to part 0, by sender
  std::vector<std::unique_ptr<ThreadPart>> parts_;
};

}  // namespace tervano::testing
