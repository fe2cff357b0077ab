/*
 * Prepares the drawn inputs of an ensemble and writes them member by member. The constructor reads
 * and checks the study folder once and keeps the result in Inputs, which Draw only reads. Draw
 * seeds a new generator from the member's plan, so its numbers do not depend on other members or
 * on the order of calls. For each kind of input that varies it writes a file, points the run
 * request at it and adds a piece to the returned JSON.
 */
#include "drawn_variation.h"

#include <stdexcept>

#include "check/demand_check.h"
#include "check/iteration_sets.h"
#include "drawn_coefficients.h"
#include "drawn_demand.h"
#include "grid_files.h"
#include "input/main_parameters_reader.h"
#include "input/tokens.h"
#include "json.h"
#include "output/file_replacement.h"
#include "state/formatted.h"

namespace tervano::ensemble {

namespace fs = std::filesystem;

// An empty coefficients or demand means that this input is not drawn. The scenarios are set only
// for a draw between two files and decide how Draw describes the demand.
struct DrawnVariation::Inputs {
  std::optional<CoefficientDraw> coefficients;
  std::optional<DemandDraw> demand;
  std::string demand_name;  // the drawn file's name in the inputs folder
  std::optional<std::pair<std::string, std::string>> scenarios;
  std::string study_folder;
};

namespace {

std::string In(const fs::path& folder, const std::string& name) {
  return folder.empty() ? name : (folder / name).string();
}

MainParameters Main_of(const fs::path& study, bool large) {
  std::string text;
  if (!Read_whole_file(In(study, "main.1"), text))
    throw std::runtime_error("no main.1 in the study folder");
  return Main_parameters_of(text, large ? LARGE_CAPACITIES : CLASSIC_CAPACITIES);
}

// The scenario as the model takes it (single precision), read by the
// input check's reader.
analysis::DemandScenario Read_scenario(const fs::path& study, const std::string& file,
                                       const MainParameters& main) {
  CheckReport report;
  const check::Scenario read =
      check::Read_scenario(In(study, file), main, check::TypeNames{}, report);
  // Only the first error of the report is passed on, as the text of the exception.
  if (!read.read) throw std::runtime_error(Describe(report.errors.front()));
  const int sets = check::Sets(main);
  // The table runs from year 0 to last_year inclusive, hence the <= in the loop over years.
  analysis::DemandScenario scenario(read.last_year, sets, main.n_cover);
  for (int r = 0; r < sets; ++r)
    for (int y = 0; y <= read.last_year; ++y)
      for (int t = 0; t < main.n_cover; ++t) scenario.at(r, y, t) = read.demand[r][y][t];
  return scenario;
}

// The cells of each iteration set, every cell with data (protected ones
// too), as the demand comparison counts them.
std::vector<long long> Region_cells(const fs::path& study, const std::string& region_file,
                                    const MainParameters& main) {
  std::vector<long long> cells(check::Sets(main), 0);
  for (const int code : analysis::Read_int_grid(In(study, region_file), main)) {
    const int set = check::Set_of(code, main);
    // A code that Set_of places outside the sets is not counted, so the areas derived from these
    // counts leave its cells out.
    if (set >= 0 && set < static_cast<int>(cells.size())) ++cells[set];
  }
  return cells;
}

// A drawn file as the member's request names it: relative names are the
// study folder's, as a demand file's are.
std::string Name_for_request(const fs::path& file, const std::string& study_folder) {
  if (file.is_absolute() || study_folder.empty()) return file.generic_string();
  // Both paths are made absolute first so that their common part cancels: study folder "study" and
  // file "runs/m1/alloc1.reg" give "../runs/m1/alloc1.reg". The comparison is on the text of the
  // paths, so links are not resolved.
  return fs::absolute(file).lexically_relative(fs::absolute(study_folder)).generic_string();
}

void Write(const fs::path& file, const std::string& text) { Replace_file(file.string(), text); }

}  // namespace

DrawnVariation::DrawnVariation(const fs::path& study, const VariationRequest& request)
    : inputs_(nullptr) {
  auto inputs = std::make_unique<Inputs>();
  inputs->study_folder = study.string();
  // Read before the other inputs, because its numbers of types and regions determine how they are
  // parsed.
  const MainParameters main = Main_of(study, request.large);
  if (request.coefficients) {
    const std::string covariance = In(study, request.covariance_file);
    std::error_code error;
    // With an error code, a check that fails counts as a missing file and leads to the message
    // below instead of a filesystem exception.
    if (!fs::exists(covariance, error))
      throw std::runtime_error(
          "--vary coefficients draws from the estimates' covariance, and the study folder has "
          "no " +
          request.covariance_file + ": run tervano-calibrate there first");
    inputs->coefficients.emplace(Read_location_regression(In(study, "alloc1.reg"), main),
                                 analysis::Read_covariance_csv(covariance),
                                 request.covariance_file);
  }
  if (request.demand_scenarios || request.demand_change) {
    auto cells = Region_cells(study, request.region_file, main);
    // If a request sets both forms, the pair of scenarios takes precedence over the change
    // factors.
    if (request.demand_scenarios)
      inputs->demand =
          DemandDraw::Between(Read_scenario(study, request.demand_scenarios->first, main),
                              Read_scenario(study, request.demand_scenarios->second, main),
                              std::move(cells), main.Cell_area());
    else
      inputs->demand =
          DemandDraw::Along_change(Read_scenario(study, request.demand_file, main),
                                   *request.demand_change, std::move(cells), main.Cell_area());
    // Only the last part of the name is kept, so "scenarios/low.txt" is written as "low.txt"
    // directly in the member's inputs folder. It names the drawn file even where the draw is
    // between two other files.
    inputs->demand_name = fs::path(request.demand_file).filename().string();
    inputs->scenarios = request.demand_scenarios;
  }
  // Handed over only when complete, since inputs_ points to const and cannot be filled afterwards.
  inputs_ = std::move(inputs);
}

// Defined here, where Inputs is complete; the unique_ptr could not delete it from the header,
// which only declares it.
DrawnVariation::~DrawnVariation() = default;

std::string DrawnVariation::Draw(const MemberPlan& plan, RunRequest& request) const {
  MemberRandom random(plan.seed);
  // Taken even when the demand is kept, so that the normals start at the same place in the
  // sequence and a seed gives the same coefficients with or without a demand draw.
  const double u = random.Uniform();
  std::vector<std::string> draws;
  if (inputs_->coefficients || inputs_->demand) fs::create_directories(plan.inputs_folder);
  if (inputs_->coefficients) {
    const auto drawn = inputs_->coefficients->Draw(random);
    const fs::path file = plan.inputs_folder / "alloc1.reg";
    Write(file, CoefficientDraw::Format(drawn));
    // Set before the JSON is built, which records the same name that the run receives.
    request.regression_file = Name_for_request(file, inputs_->study_folder);
    draws.push_back("\"coefficients\": " + CoefficientDraw::Json(drawn, request.regression_file));
  }
  if (inputs_->demand) {
    const fs::path file = plan.inputs_folder / inputs_->demand_name;
    Write(file, analysis::Format_demand(inputs_->demand->Draw(u)));
    request.demand_file = Name_for_request(file, inputs_->study_folder);
    // The weight of a draw between scenarios is u itself, which is recorded as "draw" in either
    // case; along the change, the factor is added.
    std::string how = inputs_->scenarios
                          ? "\"between\": [" + analysis::Json_string(inputs_->scenarios->first) +
                                ", " + analysis::Json_string(inputs_->scenarios->second) + "]"
                          : Formatted("\"change_factor\": %.17g", inputs_->demand->Weight(u));
    draws.push_back("\"demand\": {\"file\": " + analysis::Json_string(request.demand_file) +
                    Formatted(", \"draw\": %.17g, ", u) + how + "}");
  }
  std::string json = "{";
  // Without any draws the result is the empty object "{}".
  for (std::size_t i = 0; i < draws.size(); ++i) json += (i ? ", " : "") + draws[i];
  return json + "}";
}

}  // namespace tervano::ensemble
