#include "choices.h"

#include <stdexcept>

namespace tervano::ensemble_program {

std::unique_ptr<ensemble::SummarySink> Summaries_for(const ensemble::EnsembleFolders&) {
  // The frequency maps, areas and agreement join here.
  return std::make_unique<ensemble::NoSummary>();
}

std::unique_ptr<ensemble::MemberVariation> Variation_for(const ensemble::EnsembleOptions& options) {
  // The draws of coefficients and demand join here.
  for (const char* drawn : {"coefficients", "demand"})
    if (options.Varies(drawn))
      throw std::runtime_error(std::string("--vary ") + drawn + " is not available yet");
  return std::make_unique<ensemble::NoVariation>();
}

}  // namespace tervano::ensemble_program
