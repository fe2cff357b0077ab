// The parts of an ensemble that the program picks from its options: the
// summaries it writes and the inputs it draws for each member.
#pragma once

#include <memory>

#include "ensemble/run/manifest.h"
#include "ensemble/run/member_variation.h"
#include "ensemble/run/summary_sink.h"

namespace tervano::ensemble_program {

std::unique_ptr<ensemble::SummarySink> Summaries_for(const ensemble::EnsembleFolders& folders);

// The draws of --vary beyond the seed; throws std::runtime_error for a
// variation this build cannot draw.
std::unique_ptr<ensemble::MemberVariation> Variation_for(const ensemble::EnsembleOptions& options);

}  // namespace tervano::ensemble_program
