/*
 * Takes one member from a cleared folder to a finished record. Run_member builds the request, lets
 * the variation draw into it, executes the run and hashes what the folder then holds. A
 * MemberEvents listener gathers status, reason and passes meanwhile, and hands a raised stop flag
 * on to the run. A std::exception on the way becomes a failed record instead of reaching the
 * caller. The same hashing later tells whether a recorded member's files are unchanged.
 */
#include "ensemble/run/member_run.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "ensemble/run/sha256.h"
#include "run/run.h"

namespace tervano::ensemble {

namespace {

// What a member's run tells the ensemble: its passes per year, and why it
// failed or stopped.
class MemberEvents : public RunEvents {
 public:
  explicit MemberEvents(StopFlags stop) : stop_(stop) {}
  void Watch(Run& run) { run_ = &run; }

  // A stop reaches the member at its next year or pass however soon it
  // came; an atomic read on the hot path, nothing more.
  void Year_started(const YearStart&) override { Stop_if_raised(); }
  void Pass_done(const PassReport&) override { Stop_if_raised(); }
  void Year_solved(const YearReport& year) override { passes.push_back(year.passes); }
  void Run_failed(const RunFailure& failure) override {
    status = MemberStatus::failed;
    reason = failure.reason;
  }
  void Run_stopped(const RunStop& stop) override {
    status = MemberStatus::stopped;
    reason = stop.reason;
  }

  // Stays finished unless the run reports a failure or a stop, so a run that reports neither
  // counts as finished.
  MemberStatus status = MemberStatus::finished;
  std::string reason;
  std::vector<int> passes;

 private:
  void Stop_if_raised() {
    if (run_ != nullptr && stop_.Raised()) run_->Request_stop();
  }
  StopFlags stop_;
  // Null until Watch is called: the run takes these events in its constructor, so the pointer can
  // only be set afterwards.
  Run* run_ = nullptr;
};

// The log's last line that holds more than blanks: the user reads a
// member's failure there as in a single run's log.
std::string Last_log_line(const std::filesystem::path& log) {
  // A log that is missing or blank gives "", and Run_member then falls back on the reason from the
  // events.
  std::ifstream in(log, std::ios::binary);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos) last = line;
  }
  return last;
}

// The run is watched (a stop can reach it) from here until this ends,
// before the run itself ends, whichever way the run is left.
class WatchedRun {
 public:
  WatchedRun(const std::function<void(Run*)>& running, Run& run) : running_(running) {
    running_(&run);
  }
  ~WatchedRun() { running_(nullptr); }
  WatchedRun(const WatchedRun&) = delete;
  WatchedRun& operator=(const WatchedRun&) = delete;

 private:
  const std::function<void(Run*)>& running_;
};

RunRequest Member_request(const MemberCall& call, int index, const std::filesystem::path& folder) {
  RunRequest request;
  request.demand_file = call.options.demand_file;
  request.region_file = call.options.region_file;
  request.study_folder = call.study_folder.string();
  request.output_folder = folder.string();
  request.unattended = true;
  request.large = call.options.large;
  request.threads = 1;
  request.seed = Member_seed(call.options, index);
  return request;
}

// A folder that is not there is no error, so a member's first run passes.
void Remove_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  if (error) throw std::runtime_error(folder.string() + " cannot be cleared: " + error.message());
}

}  // namespace

std::filesystem::path Member_folder(const std::filesystem::path& out, int index) {
  return out / ("member-" + std::to_string(index));
}

std::uint32_t Member_seed(const EnsembleOptions& options, int index) {
  // With seed 7, member 3 runs with 10 when the seed is varied and with 7 otherwise.
  const std::uint32_t offset = options.Varies("seed") ? static_cast<std::uint32_t>(index) : 0;
  return options.seed + offset;  // wraps past 4294967295, as the generator's seed does
}

std::vector<FileHash> Folder_hashes(const std::filesystem::path& folder) {
  std::vector<FileHash> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files.push_back(
        {entry.path().lexically_relative(folder).generic_string(), File_sha256(entry.path())});
  }
  // Directory order is unspecified; sorting lets two lists of the same files compare equal in
  // Member_files_intact.
  std::sort(files.begin(), files.end(),
            [](const FileHash& a, const FileHash& b) { return a.file < b.file; });
  return files;
}

bool Member_files_intact(const std::filesystem::path& out, const MemberRecord& record) {
  const auto folder = Member_folder(out, record.index);
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return false;
  try {
    // The whole lists are compared, so an added or missing file counts as well as changed bytes.
    return Folder_hashes(folder) == record.files;
  } catch (const std::exception&) {
    return false;
  }
}

MemberRecord Run_member(const MemberCall& call, int index,
                        const std::function<void(Run*)>& running) {
  const auto folder = Member_folder(call.out, index);
  MemberRecord record;
  record.index = index;
  record.seed = Member_seed(call.options, index);
  const auto begin = std::chrono::steady_clock::now();
  try {
    // Must come before the draw, which writes under this folder; files left from an earlier try
    // would also be hashed into the record.
    Remove_folder(folder);
    RunRequest request = Member_request(call, index, folder);
    // The draw's seed adds the index even when Member_seed does not, so members sharing a run seed
    // still get their own draw seeds: with seed 7, member 3 draws with 10.
    record.draws = call.variation.Draw(
        {index, call.options.seed + static_cast<std::uint32_t>(index), folder / "inputs"}, request);
    MemberEvents events(call.stop);
    Run run(request, events);
    events.Watch(run);
    // Declared after run and so destroyed before it: running(nullptr) takes the pointer back while
    // the run still exists, also when Execute throws.
    const WatchedRun watched(running, run);
    const RunResult result = run.Execute();
    record.status = events.status;
    record.exit_status = result.status;
    record.passes = events.passes;
    if (record.status == MemberStatus::failed) {
      const std::string last_line = Last_log_line(folder / "log.fil");
      record.reason = last_line.empty() ? events.reason : last_line;
    } else {
      record.reason = events.reason;
    }
  } catch (const std::exception& error) {
    record.status = MemberStatus::failed;
    record.exit_status = 1;
    record.reason = error.what();
  }
  record.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  // Done whatever the status, so a failed member's files are listed too; an error while hashing
  // turns even a finished member into a failed one.
  try {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) record.files = Folder_hashes(folder);
  } catch (const std::exception& error) {
    record.status = MemberStatus::failed;
    record.exit_status = 1;
    record.reason = error.what();
  }
  return record;
}

}  // namespace tervano::ensemble
