/*
 * Checks that the demand options agree with what is to vary, and builds either a variation that
 * draws nothing or a DrawnVariation from a request filled from the options.
 */
#include "variation_of.h"

#include <stdexcept>

#include "drawn_variation.h"

namespace tervano::ensemble {

namespace {

// Counts how many of the three alternative forms are given, from 0 to 3.
int Demand_forms(const EnsembleOptions& options) {
  return static_cast<int>(options.demand_range.has_value()) +
         static_cast<int>(options.demand_scenarios.has_value()) +
         static_cast<int>(options.demand_spread.has_value());
}

}  // namespace

std::unique_ptr<MemberVariation> Variation_of(const EnsembleOptions& options,
                                              const std::filesystem::path& study_folder) {
  const bool demand = options.Varies("demand");
  const int forms = Demand_forms(options);
  if (demand && forms == 0)
    throw std::runtime_error(
        "--vary demand draws between --demand-range LOW HIGH or within --demand-spread R: give "
        "one of them");
  if (demand && forms > 1)
    throw std::runtime_error("--demand-range and --demand-spread exclude each other");
  if (!demand && forms > 0)
    throw std::runtime_error(
        "--demand-range and --demand-spread draw the demand: add demand to "
        "--vary");
  // Past the checks above there is exactly one form if the demand varies and none otherwise.
  if (!demand && !options.Varies("coefficients")) return std::make_unique<NoVariation>();

  VariationRequest request;
  request.coefficients = options.Varies("coefficients");
  request.demand_scenarios = options.demand_scenarios;
  request.demand_change = options.demand_range;
  // No range can be overwritten here, as the forms exclude each other. A spread of 0.2 gives
  // factors from 0.8 to 1.2.
  if (options.demand_spread)
    request.demand_change = std::pair{1 - *options.demand_spread, 1 + *options.demand_spread};
  request.demand_file = options.demand_file;
  request.region_file = options.region_file;
  request.large = options.large;
  return std::make_unique<DrawnVariation>(study_folder, request);
}

}  // namespace tervano::ensemble
