// Calibration of the suitability: per region set and cover type, the
// logistic regression of the type's presence on the location factors
// ("alloc1.reg") and, with the neighbourhood functions on, on the
// neighbourhood grids ("alloc2.reg"), over the allocatable cells of a
// land-cover map.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "logistic.h"
#include "model_selection.h"
#include "roc.h"

namespace tervano::analysis {

struct CalibrationSettings {
  std::string cover_file = "cov_all.0";
  std::string region_file = "region.fil";
  double fraction = 1;  // share of the cells drawn at random
  unsigned seed = 1;
  int thin = 1;  // every thin-th row and column
  Selection selection = Selection::none;
  double p_threshold = 0.05;
  std::map<int, std::vector<int>> factors;  // per type; a type not listed takes these:
  std::vector<int> factors_of_other_types;  // empty: every factor
  std::string location_file = "alloc1.reg";
  std::string neighbourhood_file = "alloc2.reg";
  bool write_regression_files = true;  // false: fit and report only
};

enum class Equation_kind { location, neighbourhood };

struct TypeCalibration {
  int region = 0;
  int type = 0;
  Equation_kind kind = Equation_kind::location;
  bool fitted = false;  // false: no cells or only cells of the type; constant alone
  LogisticFit fit;
  std::vector<int> removed;    // by backward selection
  OperatingCurve curve;        // of the fitted values on the sample
  int separating_factor = -1;  // a factor of the fit that separates the type: no finite
                               // estimate, so the fit has not converged whatever IRLS says
};

// IRLS converged and no factor separates the type.
inline bool Converged(const TypeCalibration& c) {
  return c.fitted && c.fit.converged && c.separating_factor < 0;
}

struct Calibration {
  std::vector<TypeCalibration> equations;
  std::vector<std::string> warnings;
  long long sampled_cells = 0;
  bool neighbourhood = false;
  std::map<int, std::string> names;  // of the types, from classes.csv (may be empty)
};

// Reads the run directory (the current directory), fits, and writes the
// regression files when the settings ask for them. Throws
// std::runtime_error with a message that says what to change.
Calibration Calibrate(const CalibrationSettings& settings);

// The name of a column: "factor 3" or "neighbourhood of type 2".
std::string Term_name(Equation_kind kind, int column);

}  // namespace tervano::analysis
