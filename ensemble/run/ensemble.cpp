/*
 * Joins the folder check, the runner and the closing step into the ways an ensemble runs without
 * MPI: whole in one process, or one member per call with a gathering afterwards. The single member
 * leaves its record in a part file and no summary. Gathering rebuilds the expected manifest from
 * the recorded options and the present input hashes, then adds the intact finished members to the
 * summary before finishing.
 */
#include "ensemble/run/ensemble.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "ensemble/run/member_run.h"

namespace tervano::ensemble {

EnsembleEnd Run_ensemble(const EnsembleConfig& config, SummarySink& summary,
                         const MemberVariation& variation, EnsembleEvents& events) {
  Check_out_folder(config.out, config.study_folder, config.resume);
  EnsembleRunner runner(config, summary, variation, events);
  const auto records = runner.Execute();
  return Finish_ensemble(config.out, runner.Manifest_so_far(), records, summary);
}

int Run_ensemble_member(EnsembleConfig config, int index, const MemberVariation& variation,
                        EnsembleEvents& events) {
  // Checked as a resume, for other tasks may have left their parts here already, and a fresh start
  // refuses a folder that is not empty.
  Check_out_folder(config.out, config.study_folder, true);
  config.share = {index};
  config.progress_file = Part_file(config.out, "member-" + std::to_string(index));
  NoSummary no_summary;  // --gather summarises the members
  EnsembleRunner runner(config, no_summary, variation, events);
  return runner.Execute().front().exit_status;
}

EnsembleOptions Recorded_options(const std::filesystem::path& out) {
  std::error_code error;
  // The whole manifest is preferred; without it, the first part the directory listing yields gives
  // the options.
  if (std::filesystem::is_regular_file(out / "manifest.json", error))
    return Read_manifest(out / "manifest.json").options;
  for (const auto& entry : std::filesystem::directory_iterator(out, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("manifest.part-") && name.ends_with(".json"))
      return Read_manifest(entry.path()).options;
  }
  throw std::runtime_error(out.string() + " holds no manifest of an ensemble");
}

EnsembleEnd Gather_ensemble(const std::filesystem::path& out,
                            const std::filesystem::path& study_folder, SummarySink& summary) {
  const Manifest expected = New_manifest(Recorded_options(out), Input_hashes(study_folder, out));
  std::vector<MemberRecord> records = Recorded_members(out, expected);
  for (auto& record : records) {
    if (record.status != MemberStatus::finished) continue;
    if (!Member_files_intact(out, record)) {
      // Changed in place, so that Finish_ensemble counts the member as failed, while its files
      // stay out of the summary.
      record.status = MemberStatus::failed;
      record.exit_status = 1;
      record.reason = "its files differ from its record: run the member again";
      continue;
    }
    summary.Add({record.index, Member_folder(out, record.index)});
  }
  return Finish_ensemble(out, expected, records, summary);
}

}  // namespace tervano::ensemble
