/*
 * Ties the program to the ensemble library's own summaries and variation: each function builds one
 * object and hands it to the caller to own.
 */
#include "choices.h"

#include "ensemble/summary/ensemble_summary.h"
#include "ensemble/variation/variation_of.h"

namespace tervano::ensemble_program {

std::unique_ptr<ensemble::SummarySink> Summaries_for(const ensemble::EnsembleFolders& folders) {
  return std::make_unique<ensemble::EnsembleSummary>(folders);
}

std::unique_ptr<ensemble::MemberVariation> Variation_for(const ensemble::EnsembleOptions& options) {
  return ensemble::Variation_of(options, "");
}

}  // namespace tervano::ensemble_program
