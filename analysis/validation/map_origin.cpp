#include "map_origin.h"

#include <cstdlib>
#include <filesystem>

namespace tervano::analysis {

MapOrigin Origin_of(const std::string& role, const std::string& file, const std::string& path,
                    const std::optional<RunRecord>& record) {
  MapOrigin origin{role, file, {}, std::nullopt, std::nullopt, {}, {}};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  origin.path = error ? path : absolute.lexically_normal().string();
  // The log speaks of its own folder's files alone.
  if (!record || file.find('/') != std::string::npos) return origin;
  if (record->Holds_map(file)) {
    // The run's maps end in their year index: "cov_all.15", "prob1_2.1".
    origin.year_index = std::atoi(file.substr(file.rfind('.') + 1).c_str());
    origin.year = record->Calendar_year(*origin.year_index);
    origin.run = Describe_outcome(*record);
  } else {
    origin.note = Earlier_runs_map_note(*record, file);
  }
  return origin;
}

}  // namespace tervano::analysis
