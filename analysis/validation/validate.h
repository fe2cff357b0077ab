// Validation of a simulated land-cover map against an observed map, and,
// with the initial map, of the simulated change against the observed
// change; optionally the ROC and TOC of a probability map against the
// observed change.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agreement.h"
#include "category_maps.h"
#include "change.h"
#include "resolution.h"
#include "roc.h"

namespace tervano::analysis {

struct ValidationMaps {
  CodeMap simulated, observed;
  std::optional<CodeMap> initial;
  std::optional<std::vector<float>> probability;  // of change, NaN or -9999 without data
  std::string simulated_name, observed_name, initial_name, probability_name;
};

// Where a compared map comes from, for the report: the file as given and,
// for a map of the run that the folder's log.fil records, the year it is
// of and how that run ended.
struct MapOrigin {
  std::string role;  // "simulated", "observed", "initial" or "probability"
  std::string file;  // as given
  std::string path;  // absolute
  // Of a map of the logged run: its year index and calendar year, and the
  // run's end in words ("the run completed").
  std::optional<int> year_index, year;
  std::string run;
  // A map named like the run's that the run did not write.
  std::string note;
};

struct ValidationSettings {
  std::vector<int> widths;  // empty: 1, 3, 5, 9, 17 ... and the whole map
  double k = 0.1;           // of Costanza's weighted total F_t
};

struct Validation {
  std::vector<int> categories;
  std::map<int, std::string> names;  // of the types, from classes.csv (may be empty)
  std::int64_t cells = 0;
  CrossTab table;
  Agreement agreement;
  bool with_change = false;
  ChangeCounts change;
  std::vector<ChangeCounts> change_per_category;
  KappaSimulation kappa_simulation;
  std::vector<WindowFit> windows;
  double k = 0;
  double weighted_fit = 0;
  std::vector<BlockAgreement> blocks;
  bool with_probability = false;
  OperatingCurve curve;
  std::vector<std::string> warnings;  // codes of one map that the other lacks
  std::vector<MapOrigin> maps;        // the maps compared, for the report
};

// Throws std::runtime_error for maps of different shape, without cells
// with data in common, or without a code in common (maps in two legends).
Validation Validate(const ValidationMaps& maps, const ValidationSettings& settings);

std::string Validation_text(const Validation& v);
std::string Validation_csv(const Validation& v);
std::string Validation_json(const Validation& v);
std::string Validation_toc_csv(const Validation& v);

// The default window widths for a grid.
std::vector<int> Default_widths(int rows, int cols);

}  // namespace tervano::analysis
