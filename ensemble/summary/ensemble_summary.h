// The ensemble's summaries, built as members finish: each finished
// member's maps are read once and counted (integer counts per cell and
// type for the years kept, the member's areas per year, region and type),
// never kept, so that the summaries hold no member's maps. Members come in
// any order and from any process (Pack and Merge); the files written
// depend only on which members were added.
//
// Not thread-safe: a runner hands members over one at a time.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ensemble/run/manifest.h"
#include "ensemble/run/summary_sink.h"
#include "ensemble/summary/area_envelope.h"
#include "ensemble/summary/cell_counts.h"
#include "ensemble/summary/study_frame.h"

namespace tervano::ensemble {

class EnsembleSummary final : public SummarySink {
 public:
  // Reads what the summaries need of the study folder (main.1, cov_all.0,
  // the region file and the demand scenario); throws std::runtime_error
  // naming a file that cannot be read.
  explicit EnsembleSummary(EnsembleFolders folders);

  // A finished member: its maps cov_all.1 to cov_all.<last> in its folder.
  // Throws std::runtime_error, and adds nothing, when one cannot be read
  // or the member was added before.
  void Add(const FinishedMember& member) override;

  // The counts and areas gathered so far as bytes for Merge in another
  // process of the same machine type (native byte order).
  std::string Pack() const override;
  // Adds another's members; throws std::runtime_error, and adds nothing,
  // for bytes of another ensemble or a member added twice.
  void Merge(std::string_view packed) override;

  // Writes the maps, areas.csv and agreement.csv into OUT; without
  // members nothing. Throws std::runtime_error when a file cannot be
  // written or a member's last map read.
  void Write() override;

  int Members() const { return static_cast<int>(members_.size()); }
  const std::vector<int>& Kept_years() const { return kept_years_; }
  // The files the last Write wrote, by name.
  const std::vector<std::string>& Written() const { return written_; }

 private:
  struct Member {
    std::filesystem::path folder;
    MemberAreas areas;
  };

  EnsembleFolders folders_;
  StudyFrame frame_;
  std::vector<int> kept_years_;
  CellCounts counts_;
  std::map<int, Member> members_;  // by index: member order
  std::vector<std::string> written_;
};

// The summaries that an ensemble of these options writes into OUT, of the
// study folder ("": the current directory), for the program and the module
// alike. Throws as the constructor does.
std::unique_ptr<SummarySink> Ensemble_summaries(const EnsembleOptions& options,
                                                const std::filesystem::path& study_folder,
                                                const std::filesystem::path& out);

}  // namespace tervano::ensemble
