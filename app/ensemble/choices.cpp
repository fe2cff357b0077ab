#include "choices.h"

#include <stdexcept>

#include "ensemble/summary/ensemble_summary.h"

namespace tervano::ensemble_program {

std::unique_ptr<ensemble::SummarySink> Summaries_for(const ensemble::EnsembleFolders& folders) {
  return std::make_unique<ensemble::EnsembleSummary>(folders);
}

std::unique_ptr<ensemble::MemberVariation> Variation_for(const ensemble::EnsembleOptions& options) {
  // The draws of coefficients and demand join here.
  for (const char* drawn : {"coefficients", "demand"})
    if (options.Varies(drawn))
      throw std::runtime_error(std::string("--vary ") + drawn + " is not available yet");
  return std::make_unique<ensemble::NoVariation>();
}

}  // namespace tervano::ensemble_program
