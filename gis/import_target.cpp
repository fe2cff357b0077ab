#include "import_target.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <vector>

#include "run/directory_guards.h"

namespace tervano::gis {

namespace {

// A file the import writes into the target folder: the study area's
// inputs and their companions.
bool Written_by_the_import(const std::string& name) {
  return !Study_area_input_kind(name).empty() || name == "main.1.txt" ||
         name == "year0_areas.csv" || name.ends_with(".prj");
}

// A source layer or table that is one of the files the import writes
// would be lost: "-classes run/classes.csv ... run", say.
std::string Source_overwritten(const ImportRequest& request) {
  std::vector<std::string> sources = {request.land_cover, request.class_table, request.regions,
                                      request.protected_areas, request.mask};
  for (const FactorSource& factor : request.factors) sources.push_back(factor.file);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(request.output_dir, error)) {
    const std::string name = entry.path().filename().string();
    if (!Written_by_the_import(name)) continue;
    for (const std::string& source : sources)
      if (!source.empty() && Same_file(source, entry.path().string()))
        return source + ": the study area's " + name +
               " would replace it; keep the sources outside DST_DIR or name them otherwise";
  }
  return {};
}

// The results of runs and tools in a study area that -overwrite would
// leave beside a new area they do not belong to.
std::vector<std::string> Run_results_in(const std::filesystem::path& dir) {
  static const std::regex RESULT(
      R"((cov_all|age)\.[1-9][0-9]*|(prob1|infl)_[0-9]+\.[0-9]+|demand\.[0-9]+|log\.fil|calibrate[._].*|report)");
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, RESULT)) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string Listed(const std::vector<std::string>& names) {
  constexpr std::size_t SHOWN = 5;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < SHOWN; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > SHOWN) text += " and " + std::to_string(names.size() - SHOWN) + " more";
  return text;
}

}  // namespace

std::string Import_target_refusal(const ImportRequest& request, bool overwrite) {
  const std::string& target = request.output_dir;
  if (!overwrite && std::filesystem::exists(std::filesystem::path(target) / "main.1"))
    return target + " holds a study area already (main.1); -overwrite replaces it";
  if (const std::vector<std::string> results = Run_results_in(target); !results.empty())
    return target + " holds the results of runs of its study area (" + Listed(results) +
           "); remove them or import into another folder: a new study area does not replace "
           "them";
  return Source_overwritten(request);
}

}  // namespace tervano::gis
