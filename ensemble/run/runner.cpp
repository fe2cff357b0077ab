/*
 * Carries an ensemble from its hashed inputs to one record for each member of the share. Execute
 * builds the expected manifest, takes over intact members when resuming, and leaves the rest to
 * worker threads that draw places from a shared counter. A worker runs its member without holding
 * mutex_; Record then locks it to update summary, events and manifest. The calling thread
 * meanwhile waits and passes stops on to the runs that Track has registered. An error in writing
 * the manifest stops the members, and Execute throws it once the workers have ended.
 */
#include "ensemble/run/runner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "ensemble/run/member_run.h"
#include "ensemble/run/sha256.h"
#include "run/run.h"
#include "version.h"

namespace tervano::ensemble {

namespace {

constexpr const char* PART_PREFIX = "manifest.part-";

bool Same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

// Lists manifest.json first, then the parts in text order, where part-10 comes before part-2. The
// order matters to Recorded_members, where a later file can replace an earlier one's record. A
// folder that does not exist gives an empty list.
std::vector<std::filesystem::path> Manifest_files(const std::filesystem::path& out) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (std::filesystem::is_regular_file(out / "manifest.json", error))
    files.push_back(out / "manifest.json");
  std::vector<std::filesystem::path> parts;
  for (const auto& entry : std::filesystem::directory_iterator(out, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(PART_PREFIX) && name.ends_with(".json")) parts.push_back(entry.path());
  }
  std::sort(parts.begin(), parts.end());
  files.insert(files.end(), parts.begin(), parts.end());
  return files;
}

// The first input that differs between the two lists, for the user.
std::string Changed_input(const std::vector<FileHash>& recorded, const std::vector<FileHash>& now) {
  // New and changed files are looked for first: with a and b recorded, and an unchanged a and a c
  // there now, the answer is "c is new" although b is gone too.
  for (const auto& file : now) {
    const auto found = std::find_if(recorded.begin(), recorded.end(),
                                    [&](const FileHash& r) { return r.file == file.file; });
    if (found == recorded.end()) return file.file + " is new";
    if (found->sha256 != file.sha256) return file.file + " changed";
  }
  for (const auto& file : recorded)
    if (std::none_of(now.begin(), now.end(),
                     [&](const FileHash& n) { return n.file == file.file; }))
      return file.file + " is gone";
  return "";
}

// The options include the member count and the seed, so an ensemble cannot be resumed with more
// members. The version is not compared.
void Check_same_ensemble(const std::filesystem::path& file, const Manifest& found,
                         const Manifest& expected) {
  const std::string where = file.string() + " is the manifest of another ensemble: ";
  if (found.program != expected.program) throw std::runtime_error(where + "another program");
  if (found.options != expected.options) throw std::runtime_error(where + "other options");
  if (found.inputs != expected.inputs)
    throw std::runtime_error(where + "the study folder's " +
                             Changed_input(found.inputs, expected.inputs));
}

MemberRecord Not_begun(const EnsembleOptions& options, int index) {
  MemberRecord record;
  record.index = index;
  record.seed = Member_seed(options, index);
  record.status = MemberStatus::stopped;
  record.exit_status = 2;
  record.reason = "the ensemble was stopped before this member began";
  return record;
}

}  // namespace

std::filesystem::path Part_file(const std::filesystem::path& out, const std::string& name) {
  return out / (PART_PREFIX + name + ".json");
}

std::vector<FileHash> Input_hashes(const std::filesystem::path& study_folder,
                                   const std::filesystem::path& out) {
  const std::filesystem::path folder = study_folder.empty() ? "." : study_folder;
  std::vector<FileHash> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || Same_folder(entry.path(), out)) continue;
    inputs.push_back({entry.path().filename().string(), File_sha256(entry.path())});
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const FileHash& a, const FileHash& b) { return a.file < b.file; });
  return inputs;
}

Manifest New_manifest(const EnsembleOptions& options, std::vector<FileHash> inputs) {
  Manifest manifest;
  manifest.program = "tervano-ensemble";
  manifest.version = FILE_VERSION;
  manifest.inputs = std::move(inputs);
  manifest.options = options;
  return manifest;
}

// Needs the members sorted by index and keeps them so: with 0, 2 and 5 there, record 3 goes in
// before 5, and record 2 replaces the one there.
void Put_member(Manifest& manifest, MemberRecord record) {
  auto& members = manifest.members;
  const auto place =
      std::lower_bound(members.begin(), members.end(), record.index,
                       [](const MemberRecord& member, int index) { return member.index < index; });
  if (place != members.end() && place->index == record.index)
    *place = std::move(record);
  else
    members.insert(place, std::move(record));
}

std::vector<MemberRecord> Recorded_members(const std::filesystem::path& out,
                                           const Manifest& expected) {
  Manifest found_members = expected;
  found_members.members.clear();
  for (const auto& file : Manifest_files(out)) {
    const Manifest found = Read_manifest(file);
    Check_same_ensemble(file, found, expected);
    for (const auto& member : found.members) {
      if (member.index < 0 || member.index >= expected.options.members) continue;
      const auto same =
          std::find_if(found_members.members.begin(), found_members.members.end(),
                       [&](const MemberRecord& m) { return m.index == member.index; });
      // A finished record is not given up for an unfinished one: member 4, finished in
      // manifest.json, stays when a part has it stopped. Otherwise the later file wins, also
      // between two finished records.
      const bool keep_earlier = same != found_members.members.end() &&
                                same->status == MemberStatus::finished &&
                                member.status != MemberStatus::finished;
      if (!keep_earlier) Put_member(found_members, member);
    }
  }
  return found_members.members;
}

std::vector<MemberRecord> Kept_members(const std::filesystem::path& out, const Manifest& expected) {
  std::vector<MemberRecord> kept;
  for (auto& member : Recorded_members(out, expected))
    if (member.status == MemberStatus::finished && Member_files_intact(out, member))
      kept.push_back(std::move(member));
  return kept;
}

EnsembleRunner::EnsembleRunner(EnsembleConfig config, SummarySink& summary,
                               const MemberVariation& variation, EnsembleEvents& events)
    : config_(std::move(config)), summary_(summary), variation_(variation), events_(events) {
  if (config_.share.empty())
    for (int index = 0; index < config_.options.members; ++index) config_.share.push_back(index);
  if (config_.progress_file.empty()) config_.progress_file = config_.out / "manifest.json";
}

std::vector<MemberRecord> EnsembleRunner::Execute() {
  std::filesystem::create_directories(config_.out);
  manifest_ = New_manifest(config_.options, Input_hashes(config_.study_folder, config_.out));
  std::vector<int> to_run = config_.share;
  if (config_.resume) {
    // Read before the first Write_progress, which may replace the very manifest being resumed. No
    // worker runs yet, so no lock is needed.
    for (auto& kept : Kept_members(config_.out, manifest_)) {
      if (std::find(to_run.begin(), to_run.end(), kept.index) == to_run.end()) continue;
      to_run.erase(std::find(to_run.begin(), to_run.end(), kept.index));
      summary_.Add({kept.index, Member_folder(config_.out, kept.index)});
      events_.Member_kept(kept);
      Put_member(manifest_, std::move(kept));
    }
  }
  // Written before any member runs, so that a kill during the first one leaves a manifest to
  // resume from; it also gives Record its first writing time to go by.
  Write_progress();
  Run_members(to_run);
  // Record may have skipped the latest writings; this one holds every member that ended.
  if (!to_run.empty()) Write_progress();
  if (!error_.empty()) throw std::runtime_error(error_);
  std::vector<MemberRecord> records;
  for (const int index : config_.share) {
    const auto found = std::find_if(manifest_.members.begin(), manifest_.members.end(),
                                    [index](const MemberRecord& m) { return m.index == index; });
    // A member without a record was not begun before a stop came; its stand-by record goes to the
    // caller but not into the manifest.
    records.push_back(found != manifest_.members.end() ? *found
                                                       : Not_begun(config_.options, index));
  }
  return records;
}

void EnsembleRunner::Run_members(const std::vector<int>& to_run) {
  if (to_run.empty()) return;
  // hardware_concurrency may return 0 when the count is unknown. With jobs 0, 8 cores and 3
  // members to run, 3 threads start.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int jobs =
      std::min<int>(config_.jobs > 0 ? config_.jobs : cores, static_cast<int>(to_run.size()));
  std::atomic<std::size_t> next = 0;
  int working = jobs;  // guarded by ended_mutex
  std::mutex ended_mutex;
  std::condition_variable ended;
  // Declared after the counter, mutex and condition the workers refer to, so that the threads are
  // joined before those are destroyed.
  std::vector<std::jthread> workers;
  for (int job = 0; job < jobs; ++job)
    workers.emplace_back([&] {
      Work(to_run, next);
      std::lock_guard lock(ended_mutex);
      --working;
      ended.notify_one();
    });
  // A stop reaches every member under way, also one whose run began just
  // after the stop was asked: the request is repeated until all have ended.
  std::unique_lock lock(ended_mutex);
  // Setting a flag wakes nobody, so the wait ends every 50 ms to look. ended_mutex is held while
  // Stop_running_members takes mutex_; workers take ended_mutex only after Work has returned,
  // holding no other lock, so the two cannot deadlock.
  while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return working == 0; })) {
    if (config_.interrupt != nullptr && *config_.interrupt) stop_ = true;
    if (stop_) Stop_running_members();
  }
}

void EnsembleRunner::Work(const std::vector<int>& to_run, std::atomic<std::size_t>& next) {
  const MemberCall call{
      config_.options, config_.study_folder, config_.out, variation_, {&stop_, config_.interrupt}};
  // Each next++ gives a place to one worker alone. With 3 members and 2 workers, places 0, 1 and 2
  // are run, and 3 and 4 end the two loops.
  for (std::size_t place = next++; place < to_run.size() && !call.stop.Raised(); place = next++) {
    const int index = to_run[place];
    {
      std::lock_guard lock(mutex_);
      events_.Member_started(index, Member_seed(config_.options, index));
    }
    // Called without mutex_: Track and Record lock it themselves, and one thread must not lock a
    // std::mutex twice.
    Record(Run_member(call, index, [this, index](Run* run) { Track(index, run); }));
  }
}

void EnsembleRunner::Record(MemberRecord record) {
  std::lock_guard lock(mutex_);
  // The summary comes first because it can still turn the member into a failed one; the event and
  // the manifest then show the final status.
  if (record.status == MemberStatus::finished) {
    try {
      summary_.Add({record.index, Member_folder(config_.out, record.index)});
    } catch (const std::exception& error) {
      record.status = MemberStatus::failed;
      record.exit_status = ENSEMBLE_FATAL;
      record.reason = std::string("its files cannot be summarised: ") + error.what();
    }
  }
  events_.Member_ended(record);
  Put_member(manifest_, std::move(record));
  // A large ensemble's manifest takes a while to write: it is written again
  // once members have run ten times as long as the last writing took, so
  // that writing it never takes more than a tenth of the time.
  const auto now = Clock::now();
  // A writing that took 0.5 s holds off the next until a member ends at least 5 s after it.
  if (now - last_write_end_ >= 10 * last_write_duration_) Write_progress();
}

// The caller holds mutex_, or no worker is running. The manifest is marked incomplete each time,
// even after the last member.
void EnsembleRunner::Write_progress() {
  const auto start = Clock::now();
  try {
    Write_manifest(config_.progress_file, manifest_, false);
  } catch (const std::exception& error) {
    // Kept rather than thrown, since an exception leaving a worker thread would terminate the
    // program. The first error stays, for Execute to throw.
    if (error_.empty()) error_ = error.what();
    stop_ = true;
  }
  last_write_end_ = Clock::now();
  last_write_duration_ = last_write_end_ - start;
}

void EnsembleRunner::Track(int index, Run* run) {
  std::lock_guard lock(mutex_);
  std::erase_if(running_, [index](const auto& entry) { return entry.first == index; });
  if (run != nullptr) running_.emplace_back(index, run);
}

void EnsembleRunner::Stop_running_members() {
  std::lock_guard lock(mutex_);
  // Holding mutex_ makes Track(index, nullptr) wait, so no run is destroyed while it is being
  // asked to stop.
  for (const auto& [index, run] : running_) run->Request_stop();
}

}  // namespace tervano::ensemble
