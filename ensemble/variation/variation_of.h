// The draws that an ensemble's options ask for beyond the seed.
#pragma once

#include <filesystem>
#include <memory>

#include "ensemble/run/manifest.h"
#include "ensemble/run/member_variation.h"

namespace tervano::ensemble {

// Nothing drawn without coefficients or demand in options.vary; else the
// drawn inputs of the study folder ("": the current directory): the demand
// between the scenario files or along the scenario's change times a factor
// between the two numbers of --demand-range, or within 1 - R and 1 + R of
// --demand-spread R. Throws std::runtime_error when the options do not fit
// together or the study folder lacks what the draws need.
std::unique_ptr<MemberVariation> Variation_of(const EnsembleOptions& options,
                                              const std::filesystem::path& study_folder);

}  // namespace tervano::ensemble
