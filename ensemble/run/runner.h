// The ensemble runner: the members' runs on a pool of threads, one thread
// each, handed out in index order; the manifest kept up to date as members
// end, so that a killed ensemble resumes; the finished members handed to
// the summaries as they finish.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ensemble/run/manifest.h"
#include "ensemble/run/member_variation.h"
#include "ensemble/run/summary_sink.h"

namespace tervano {
class Run;
}

namespace tervano::ensemble {

// The exit statuses of an ensemble.
inline constexpr int ENSEMBLE_FINISHED = 0;
inline constexpr int ENSEMBLE_FATAL = 1;           // it could not run or write
inline constexpr int ENSEMBLE_STOPPED = 2;         // interrupted: --resume goes on
inline constexpr int ENSEMBLE_MEMBERS_FAILED = 3;  // summaries of the others

struct EnsembleConfig {
  EnsembleOptions options;
  std::filesystem::path study_folder;  // "": the current directory
  std::filesystem::path out;
  int jobs = 0;         // members at once; 0: one per core
  bool resume = false;  // keep the finished members of OUT's manifest
  // The members this process runs (an MPI rank's share, a job-array
  // task's one); empty: every member.
  std::vector<int> share;
  // The manifest this process keeps up to date: OUT/manifest.json, or a
  // part of it (see Part_file) when the members are shared out.
  std::filesystem::path progress_file;
  // Set from elsewhere (a signal handler) to stop the ensemble as
  // Request_stop does.
  const std::atomic<bool>* interrupt = nullptr;
};

// What the program shows of the ensemble as it goes.
class EnsembleEvents {
 public:
  virtual ~EnsembleEvents() = default;
  virtual void Member_kept(const MemberRecord&) {}  // resumed: files intact
  virtual void Member_started(int /*index*/, std::uint32_t /*seed*/) {}
  virtual void Member_ended(const MemberRecord&) {}
};

// The part of the manifest that one process of a shared ensemble keeps:
// OUT/manifest.part-<name>.json, merged into manifest.json at the end.
std::filesystem::path Part_file(const std::filesystem::path& out, const std::string& name);

// The study folder's files (not its subfolders) with their SHA-256, less
// the ensemble's own folder when it lies inside.
std::vector<FileHash> Input_hashes(const std::filesystem::path& study_folder,
                                   const std::filesystem::path& out);

// A manifest with no member yet, for these inputs and options.
Manifest New_manifest(const EnsembleOptions& options, std::vector<FileHash> inputs);

// The finished members of OUT that --resume keeps: those of its manifest
// and manifest parts whose files are intact. Throws std::runtime_error when
// OUT holds the manifest of another ensemble (other inputs or options).
std::vector<MemberRecord> Kept_members(const std::filesystem::path& out, const Manifest& expected);

// Every member record found in OUT's manifest and its parts, by index
// (a finished one over any other of the same member).
std::vector<MemberRecord> Recorded_members(const std::filesystem::path& out,
                                           const Manifest& expected);

class EnsembleRunner {
 public:
  EnsembleRunner(EnsembleConfig config, SummarySink& summary, const MemberVariation& variation,
                 EnsembleEvents& events);

  // Runs this process's members that are not kept; returns the records of
  // its share by index (kept, run, or stopped before they began). Throws
  // std::runtime_error when the ensemble cannot run at all.
  std::vector<MemberRecord> Execute();

  // Asks every member under way to stop and no other to begin. Safe from
  // any thread (not from a signal handler: see Stop_flag).
  void Request_stop() { stop_ = true; }
  bool Stop_requested() const { return stop_; }

  const Manifest& Manifest_so_far() const { return manifest_; }

 private:
  void Run_members(const std::vector<int>& to_run);
  void Work(const std::vector<int>& to_run, std::atomic<std::size_t>& next);
  void Record(MemberRecord record);
  void Write_progress();
  void Track(int index, Run* run);
  void Stop_running_members();

  EnsembleConfig config_;
  SummarySink& summary_;
  const MemberVariation& variation_;
  EnsembleEvents& events_;
  std::atomic<bool> stop_ = false;

  std::mutex mutex_;  // guards what follows, the summary and the events
  Manifest manifest_;
  std::vector<std::pair<int, Run*>> running_;
  std::string error_;  // the manifest could not be written: the ensemble ends
  using Clock = std::chrono::steady_clock;
  Clock::time_point last_write_end_{};
  Clock::duration last_write_duration_{};
};

// Merges the records into the manifest's member list, by index.
void Put_member(Manifest& manifest, MemberRecord record);

}  // namespace tervano::ensemble
