// The end of an ensemble, whichever process ran its members: the members'
// records into the manifest, the summaries of the finished ones, the
// manifest written and the exit status.
#pragma once

#include <filesystem>
#include <vector>

#include "ensemble/run/manifest.h"
#include "ensemble/run/summary_sink.h"

namespace tervano::ensemble {

struct EnsembleEnd {
  int status = 0;  // ENSEMBLE_FINISHED, ENSEMBLE_STOPPED or ENSEMBLE_MEMBERS_FAILED
  int finished = 0;
  int failed = 0;
  int stopped = 0;  // stopped, or never begun
};

// Puts the records (every member's, by index) into the manifest. A stopped
// ensemble writes its manifest as incomplete and no summaries, for
// --resume; otherwise the summaries are written and then the complete
// manifest, and the parts of a shared ensemble are removed. Throws
// std::runtime_error when a file cannot be written.
EnsembleEnd Finish_ensemble(const std::filesystem::path& out, Manifest manifest,
                            const std::vector<MemberRecord>& records, SummarySink& summary);

// OUT may take the ensemble: it is not the study folder, and it is missing
// or empty, or (when the ensemble resumes) holds an ensemble's manifest or
// its parts, never other files the summaries would overwrite. Throws
// std::runtime_error saying what to do.
void Check_out_folder(const std::filesystem::path& out, const std::filesystem::path& study_folder,
                      bool resume);

}  // namespace tervano::ensemble
