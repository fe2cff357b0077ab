// What the ensemble runner tells the ensemble's summaries (the frequency
// maps, the areas, the agreement): the members that finished, the state of
// another process's summaries to merge, and when to write. The runner owns
// no summary of its own; a program hands it one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tervano::ensemble {

// Where an ensemble reads and writes, as the summaries need it.
struct EnsembleFolders {
  std::filesystem::path study_folder;  // the study area's inputs, only read
  std::filesystem::path out;           // the ensemble's folder (OUT)
  std::string demand_file;             // as the members' runs take them
  std::string region_file;
  int members = 0;          // N: members 0 to N-1
  bool every_year = false;  // --every-year: the maps of every year, not the last alone
  bool large = false;
};

// A member whose run finished, its output in OUT/member-<index>.
struct FinishedMember {
  int index = 0;
  std::filesystem::path folder;
};

class SummarySink {
 public:
  virtual ~SummarySink() = default;

  // A member's run finished. Called once for each finished member, as
  // members finish (in any order, never from two threads at once); the
  // summaries must not depend on that order. Throws std::runtime_error
  // when the member's files cannot be read.
  virtual void Add(const FinishedMember& member) = 0;

  // The state gathered so far, as bytes that Merge of another process's
  // summaries takes (the integer counts and the members' areas), so that
  // MPI ranks and job-array tasks give the one process's files.
  virtual std::string Pack() const = 0;
  virtual void Merge(std::string_view packed) = 0;

  // Writes the summaries into OUT from the members added or merged. Throws
  // std::runtime_error when a file cannot be written.
  virtual void Write() = 0;
};

// No summaries: what the runner uses when a program hands it none.
class NoSummary final : public SummarySink {
 public:
  void Add(const FinishedMember&) override {}
  std::string Pack() const override { return {}; }
  void Merge(std::string_view) override {}
  void Write() override {}
};

}  // namespace tervano::ensemble
