// The window's one door to the model: a run made on a worker thread, its
// events handed to the window on the window's own thread, in the order the
// run made them. Passes come by the thousand a second, so they are handed
// over in batches, and the run waits once a batch is full until the window
// has taken the one before: the window never drowns, and a Stop pressed
// while a batch is shown is taken within the next batch.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

#include "host/run_events.h"
#include "run/run.h"

namespace tervano {

// What a window is told of a run, always on its own thread.
class Run_watcher : public RunEvents {
 public:
  // The passes made since the last report, in order (one or more).
  virtual void Passes_done(std::span<const PassReport> passes) {
    for (const PassReport& pass : passes) Pass_done(pass);
  }
  // The run has ended and its last event has been handled.
  virtual void Run_ended(const RunResult&) {}
};

class Run_worker : public QObject {
  Q_OBJECT
 public:
  // The run's events go to `watcher` on the thread that makes the worker.
  explicit Run_worker(Run_watcher& watcher, QObject* parent = nullptr);
  // A run under way is stopped and waited for.
  ~Run_worker() override;
  Run_worker(const Run_worker&) = delete;
  Run_worker& operator=(const Run_worker&) = delete;

  // Starts a run on the worker thread; false while one is under way.
  bool Start(const RunRequest& request);
  // Asks the run under way to stop at its next pause (after the pass under
  // way, or at the start of the next year). Safe from any thread.
  void Stop();
  // From Start until the run's last event has been handled.
  bool Running() const { return running_; }
  // The request of the run under way or of the last one.
  const RunRequest& Request() const { return request_; }

 signals:
  // After the watcher's Run_ended.
  void Ended(int status);

 private:
  class Forwarder;
  using Event = std::function<void(Run_watcher&)>;

  void Work();
  // Hands an event to the window's thread.
  void Post(Event event);
  void Post_passes(Event batch);
  // Waits until the window has taken every batch handed over (or the
  // worker is going away).
  void Wait_for_the_window();
  bool Window_has_taken_every_batch();
  void End(const Event& last_event, const RunResult& result);

  Run_watcher& watcher_;
  RunRequest request_;
  bool running_ = false;
  std::thread thread_;
  std::atomic<bool> stop_wanted_ = false;

  std::mutex batches_mutex_;
  std::condition_variable batch_taken_;
  int batches_in_flight_ = 0;
  bool closing_ = false;
};

}  // namespace tervano
