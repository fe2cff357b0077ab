/*
 * Lets the threads of one process exchange data as parts of a run. In a sum, gather or shared
 * text, each part posts to common storage, waits at the barrier, reads, and waits again, so the
 * parts must make the same exchanges in the same order or block. Text pieces go through a locked
 * queue per sender instead.
 */
#include "thread_parts.h"

#include <algorithm>
#include <thread>

#include "state/state.h"

namespace tervano::testing {

class ThreadParts::ThreadPart : public CellParts {
 public:
  ThreadPart(ThreadParts& hub, int part) : hub_(hub), part_(part) {}

  int Part() const override { return part_; }
  int Parts() const override { return hub_.Parts(); }
  int Parts_on_this_machine() const override { return hub_.Parts(); }

  void Sum_counts(int* values, int n) override { Sum(values, n); }
  void Sum_counts(long long* values, int n) override { Sum(values, n); }

  void Gather(long long value, long long* every) override {
    hub_.slots_[part_].assign(1, value);
    hub_.meeting_.arrive_and_wait();
    for (int p = 0; p < Parts(); ++p) every[p] = hub_.slots_[p][0];
    // Without this second wait a faster part could overwrite its slot in the next exchange while
    // others still read it.
    hub_.meeting_.arrive_and_wait();
  }

  void Share_text(std::string& text, int from) override {
    if (part_ == from) hub_.text_ = text;
    hub_.meeting_.arrive_and_wait();
    text = hub_.text_;
    hub_.meeting_.arrive_and_wait();
  }

  void Send_text(std::string piece) override {
    Queue& queue = *hub_.queues_[part_];
    {
      const std::lock_guard<std::mutex> lock(queue.mutex);
      queue.pieces.push_back(std::move(piece));
    }
    queue.changed.notify_all();
  }

  // Waits until part 0 has taken every piece, as over MPI a large piece
  // waits: a test of a part 0 that never takes them hangs as a run would.
  void Finish_sending() override {
    Queue& queue = *hub_.queues_[part_];
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.changed.wait(lock, [&] { return queue.pieces.empty(); });
  }

  void Receive_text(int from, std::string& piece) override {
    Queue& queue = *hub_.queues_[from];
    std::unique_lock<std::mutex> lock(queue.mutex);
    queue.changed.wait(lock, [&] { return !queue.pieces.empty(); });
    piece = std::move(queue.pieces.front());
    queue.pieces.pop_front();
    // Wakes a sender in Finish_sending, which waits on the same condition for the queue to empty.
    queue.changed.notify_all();
  }

 private:
  // Each part adds up all the slots itself: 2 and 3 from two parts leave 5 in both.
  template <class Value>
  void Sum(Value* values, int n) {
    hub_.slots_[part_].assign(values, values + n);
    hub_.meeting_.arrive_and_wait();
    for (int i = 0; i < n; ++i) {
      Value sum = 0;
      for (int p = 0; p < Parts(); ++p) sum += static_cast<Value>(hub_.slots_[p][i]);
      values[i] = sum;
    }
    hub_.meeting_.arrive_and_wait();
  }

  ThreadParts& hub_;
  int part_;
};

ThreadParts::ThreadParts(int parts) : meeting_(parts), slots_(parts) {
  for (int p = 0; p < parts; ++p) {
    queues_.push_back(std::make_unique<Queue>());
    parts_.push_back(std::make_unique<ThreadPart>(*this, p));
  }
}

// Defined here because destroying the parts needs the complete ThreadPart.
ThreadParts::~ThreadParts() = default;

CellParts& ThreadParts::Of(int part) { return *parts_[part]; }

// An exception that leaves body ends the whole process, as it is on a thread of its own.
void ThreadParts::Run_each(const std::function<void(int part)>& body) {
  std::vector<std::thread> threads;
  for (int p = 0; p < Parts(); ++p) threads.emplace_back(body, p);
  for (std::thread& thread : threads) thread.join();
}

}  // namespace tervano::testing
