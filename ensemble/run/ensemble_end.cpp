/*
 * Guards the output folder before an ensemble runs and closes the ensemble once its members are
 * done. Closing puts the records into the manifest and counts them by status; it then either
 * writes an incomplete manifest and stops there, or writes the summaries and the complete manifest
 * and removes the parts. The folder check knows an ensemble by a file name that starts with
 * "manifest.", which the whole manifest, its parts and its temporary file share.
 */
#include "ensemble/run/ensemble_end.h"

#include <stdexcept>
#include <system_error>

#include "ensemble/run/runner.h"

namespace tervano::ensemble {

namespace {

void Remove_parts(const std::filesystem::path& out) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(out, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("manifest.part-") && name.ends_with(".json"))
      std::filesystem::remove(entry.path(), error);
  }
}

// The manifest of an ensemble, a part of one, or one being written (a
// killed first writing leaves its temporary file).
bool Holds_manifest(const std::filesystem::path& out) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(out, error))
    if (entry.path().filename().string().starts_with("manifest.")) return true;
  return false;
}

}  // namespace

EnsembleEnd Finish_ensemble(const std::filesystem::path& out, Manifest manifest,
                            const std::vector<MemberRecord>& records, SummarySink& summary) {
  EnsembleEnd end;
  for (const auto& record : records) {
    Put_member(manifest, record);
    if (record.status == MemberStatus::finished) ++end.finished;
    if (record.status == MemberStatus::failed) ++end.failed;
    if (record.status == MemberStatus::stopped) ++end.stopped;
  }
  // Members without a record count as stopped: with 10 planned and 7 in the manifest, 3 are added,
  // and the ensemble ends as stopped even if none of the 7 did.
  end.stopped += manifest.options.members - static_cast<int>(manifest.members.size());
  if (end.stopped > 0) {
    Write_manifest(out / "manifest.json", manifest, false);
    end.status = ENSEMBLE_STOPPED;
    return end;
  }
  summary.Write();
  Write_manifest(out / "manifest.json", manifest, true);
  // Comes last, so that a throw while writing the summaries or the manifest leaves the parts in
  // place.
  Remove_parts(out);
  end.status = end.failed > 0 ? ENSEMBLE_MEMBERS_FAILED : ENSEMBLE_FINISHED;
  return end;
}

void Check_out_folder(const std::filesystem::path& out, const std::filesystem::path& study_folder,
                      bool resume) {
  std::error_code error;
  // An empty study folder stands for the current directory. Canonical paths let two spellings of
  // one folder, such as "a/../b" and "b", compare equal.
  const auto study = std::filesystem::weakly_canonical(study_folder.empty() ? "." : study_folder);
  if (std::filesystem::weakly_canonical(out, error) == study)
    throw std::runtime_error("the ensemble needs a folder of its own, not the study folder");
  if (!std::filesystem::exists(out, error)) return;
  if (!std::filesystem::is_directory(out, error))
    throw std::runtime_error(out.string() + " is not a folder");
  if (std::filesystem::is_empty(out, error)) return;
  // A missing or empty folder has passed above, so resuming does not require an earlier run.
  if (resume) {
    if (!Holds_manifest(out))
      throw std::runtime_error(out.string() +
                               " holds no ensemble to resume, and its summaries would overwrite "
                               "the files there: choose a new folder");
    return;
  }
  if (std::filesystem::exists(out / "manifest.json", error))
    throw std::runtime_error(out.string() + " already holds an ensemble: --resume goes on with it");
  throw std::runtime_error(out.string() + " is not empty: choose a new folder");
}

}  // namespace tervano::ensemble
