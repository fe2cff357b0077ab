/*
 * Resolves a request's empty folder settings by fallback, then joins file names to the resulting
 * folders.
 */
#include "run/run_context.h"

#include <filesystem>

namespace tervano {

std::string RunFolders::In(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return (std::filesystem::path(folder) / name).string();
}

RunFolders Folders_of(const RunRequest& request) {
  std::string output = request.output_folder.empty() ? request.study_folder : request.output_folder;
  // Needs the resolved output, before it is moved: with only study "a" set, maps is "a" too.
  std::string maps = request.maps_folder.empty() ? output : request.maps_folder;
  return {request.study_folder, std::move(output), std::move(maps)};
}

}  // namespace tervano
