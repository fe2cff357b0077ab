#include "run_worker.h"

#include <QElapsedTimer>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application.h"
#include "run/run_error.h"

namespace tervano {

namespace {

// At most this many passes in a batch: a batch is a few milliseconds of a
// fast run's passes, and the run can be at most one batch ahead of what the
// window has taken, far below the pass limit of a year.
constexpr size_t BATCH_CAPACITY = 2048;
// A batch goes over at least this often while the window keeps up, so that
// the bars and the status move smoothly.
constexpr qint64 HAND_OVER_INTERVAL_MS = 20;

}  // namespace

// The run's events on the worker thread: each is handed to the window's
// thread as a copy, the passes in batches.
class Run_worker::Forwarder final : public RunEvents {
 public:
  explicit Forwarder(Run_worker& worker) : worker_(worker) { passes_.reserve(BATCH_CAPACITY); }

  // The run whose stop this forwards.
  void Set_run(Run& run) { run_ = &run; }

  void Log_opened() override {
    Forward([](Run_watcher& window) { window.Log_opened(); });
  }
  void Run_started(const RunStart& start) override {
    Forward([start](Run_watcher& window) { window.Run_started(start); });
  }
  void Year_started(const YearStart& year) override {
    Forward([year](Run_watcher& window) { window.Year_started(year); });
  }
  void Iterations_started(const IterationStart& start) override {
    Forward([start](Run_watcher& window) { window.Iterations_started(start); });
  }
  void Year_solved(const YearReport& year) override {
    Forward([year](Run_watcher& window) { window.Year_solved(year); });
  }
  void Maps_written(const MapsReport& maps) override {
    Forward([maps](Run_watcher& window) { window.Maps_written(maps); });
  }
  void Year_ended(int year) override {
    Forward([year](Run_watcher& window) { window.Year_ended(year); });
  }
  void Model_message(const ModelMessage& message) override {
    Forward([message](Run_watcher& window) { window.Model_message(message); });
  }

  // Kept in the batch under way; no allocation, and a wait only when the
  // batch is full and the window has not yet taken the one before.
  void Pass_done(const PassReport& pass) override {
    if (passes_.size() == BATCH_CAPACITY) {
      worker_.Wait_for_the_window();
      Hand_over_passes();
    }
    passes_.push_back(pass);
    const bool due =
        !since_hand_over_.isValid() || since_hand_over_.elapsed() >= HAND_OVER_INTERVAL_MS;
    if (due && worker_.Window_has_taken_every_batch()) Hand_over_passes();
    Forward_stop();
  }

  // The run's last event is handled with its end, so that the window sees
  // the end only once the dialog of the last event has closed.
  void Run_finished(const RunEnd& end) override {
    Keep_last([end](Run_watcher& window) { window.Run_finished(end); });
  }
  void Run_failed(const RunFailure& failure) override {
    Keep_last([failure](Run_watcher& window) { window.Run_failed(failure); });
  }
  void Run_stopped(const RunStop& stop) override {
    Keep_last([stop](Run_watcher& window) { window.Run_stopped(stop); });
  }

  Event Take_last_event() {
    Hand_over_passes();
    return std::move(last_);
  }

 private:
  void Forward(Event event) {
    Hand_over_passes();
    worker_.Post(std::move(event));
    Forward_stop();
  }

  void Keep_last(Event event) {
    Hand_over_passes();
    last_ = std::move(event);
  }

  void Hand_over_passes() {
    if (passes_.empty()) return;
    worker_.Post_passes([batch = std::move(passes_)](Run_watcher& window) {
      window.Passes_done(std::span<const PassReport>(batch));
    });
    passes_ = {};
    passes_.reserve(BATCH_CAPACITY);
    since_hand_over_.start();
  }

  // A stop pressed before the run began executing would be lost; asked
  // again after every event, it is kept.
  void Forward_stop() {
    if (worker_.stop_wanted_.load()) run_->Request_stop();
  }

  Run_worker& worker_;
  Run* run_ = nullptr;
  std::vector<PassReport> passes_;
  QElapsedTimer since_hand_over_;
  Event last_;
};

Run_worker::Run_worker(Run_watcher& watcher, QObject* parent)
    : QObject(parent), watcher_(watcher) {}

Run_worker::~Run_worker() {
  {
    const std::lock_guard lock(batches_mutex_);
    closing_ = true;
  }
  batch_taken_.notify_all();
  Stop();
  if (thread_.joinable()) thread_.join();
}

bool Run_worker::Start(const RunRequest& request) {
  if (running_) return false;
  request_ = request;
  running_ = true;
  stop_wanted_ = false;
  batches_in_flight_ = 0;
  thread_ = std::thread([this] { Work(); });
  return true;
}

void Run_worker::Stop() { stop_wanted_ = true; }

void Run_worker::Work() {
  Forwarder forwarder(*this);
  RunResult result;
  Event last_event;
  try {
    Run run(request_, forwarder);
    forwarder.Set_run(run);
    result = run.Execute();
    last_event = forwarder.Take_last_event();
  } catch (const std::exception& error) {
    // Not one of the run's own ends: shown as any error that escapes a
    // handler of the window.
    forwarder.Take_last_event();
    last_event = [what = std::string(error.what())](Run_watcher&) {
      Show_exception(std::runtime_error(what));
    };
    result = {EXIT_FATAL, true};
  }
  Post([this, last_event, result](Run_watcher&) { End(last_event, result); });
}

void Run_worker::End(const Event& last_event, const RunResult& result) {
  thread_.join();
  if (last_event) last_event(watcher_);
  running_ = false;
  watcher_.Run_ended(result);
  emit Ended(result.status);
}

void Run_worker::Post(Event event) {
  QMetaObject::invokeMethod(
      this, [this, event = std::move(event)] { event(watcher_); }, Qt::QueuedConnection);
}

void Run_worker::Post_passes(Event batch) {
  {
    const std::lock_guard lock(batches_mutex_);
    ++batches_in_flight_;
  }
  Post([this, batch = std::move(batch)](Run_watcher& window) {
    batch(window);
    {
      const std::lock_guard lock(batches_mutex_);
      --batches_in_flight_;
    }
    batch_taken_.notify_all();
  });
}

bool Run_worker::Window_has_taken_every_batch() {
  const std::lock_guard lock(batches_mutex_);
  return batches_in_flight_ == 0 || closing_;
}

void Run_worker::Wait_for_the_window() {
  std::unique_lock lock(batches_mutex_);
  batch_taken_.wait(lock, [this] { return batches_in_flight_ == 0 || closing_; });
}

}  // namespace tervano
