// An ensemble as one process runs it, the one member of a job-array task,
// and the gathering of such tasks' members afterwards.
#pragma once

#include <filesystem>

#include "ensemble/run/ensemble_end.h"
#include "ensemble/run/runner.h"

namespace tervano::ensemble {

// Every member here, on config.jobs threads, then the summaries and the
// manifest. Throws std::runtime_error when the ensemble cannot run.
EnsembleEnd Run_ensemble(const EnsembleConfig& config, SummarySink& summary,
                         const MemberVariation& variation, EnsembleEvents& events);

// Member `index` alone into OUT (a job-array task), its record in a part of
// the manifest that Gather_ensemble reads; returns its run's exit status.
int Run_ensemble_member(EnsembleConfig config, int index, const MemberVariation& variation,
                        EnsembleEvents& events);

// The options of the ensemble recorded in OUT (its manifest or its
// parts); throws std::runtime_error when OUT holds none.
EnsembleOptions Recorded_options(const std::filesystem::path& out);

// The members that job-array tasks ran into OUT, checked against their
// records (a member whose files differ from its record counts as
// failed), summarised, and the whole manifest written.
EnsembleEnd Gather_ensemble(const std::filesystem::path& out,
                            const std::filesystem::path& study_folder, SummarySink& summary);

}  // namespace tervano::ensemble
