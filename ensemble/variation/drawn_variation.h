// The members' drawn inputs: what tervano-ensemble --vary coefficients and
// --vary demand draw for each member before its run, from the member's
// seed alone.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ensemble/run/member_variation.h"

namespace tervano::ensemble {

struct VariationRequest {
  bool coefficients = false;  // from the calibration's covariance file
  // The demand: between two scenario files, or the change of the demand
  // file times a factor between two numbers; neither: the demand is kept.
  std::optional<std::pair<std::string, std::string>> demand_scenarios;
  std::optional<std::pair<double, double>> demand_change;
  std::string demand_file;  // the ensemble's scenario
  std::string region_file;
  std::string covariance_file = "calibrate_cov.csv";
  bool large = false;
};

class DrawnVariation final : public MemberVariation {
 public:
  // Reads what the draws need from the study folder ("": the current
  // directory): main.1, alloc1.reg and the covariance file, the scenarios
  // and the region map. Throws std::runtime_error saying what to change.
  DrawnVariation(const std::filesystem::path& study_folder, const VariationRequest& request);
  ~DrawnVariation() override;

  // The member's generator gives first the demand's uniform draw (two
  // outputs, taken whether the demand varies or not), then the normals of
  // the coefficients, equation by equation in alloc1.reg's order. Writes
  // inputs/alloc1.reg and inputs/<demand file's name> as drawn, points the
  // request at them and returns the draws as JSON.
  std::string Draw(const MemberPlan& plan, RunRequest& request) const override;

 private:
  struct Inputs;
  std::unique_ptr<const Inputs> inputs_;
};

}  // namespace tervano::ensemble
