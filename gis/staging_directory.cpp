/*
 * Creates a uniquely named directory under the target and later renames its files, one by one, to
 * the same relative paths in the target. The destructor deletes that directory, after Commit as
 * well as without it.
 */
#include "staging_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gdal_support.h"
#include "output/file_replacement.h"

namespace tervano::gis {

namespace fs = std::filesystem;

StagingDirectory::StagingDirectory(const fs::path& target) : target_(target) {
  // mkdtemp fills in the six X's in place, hence a writable string. Staging inside the target
  // normally keeps both on one filesystem, which rename needs.
  std::string pattern = (target / ".tervano-staging-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw GisError(target.string() + ": cannot hold new files (" + std::strerror(errno) + ")");
  staging_ = pattern;
}

StagingDirectory::~StagingDirectory() {
  if (staging_.empty()) return;
  std::error_code ignored;
  fs::remove_all(staging_, ignored);
}

void StagingDirectory::Commit() {
  // The paths are collected before the first move, since renaming during the iteration would
  // change the directory being walked.
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(staging_))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), staging_));
  for (const fs::path& file : files) {
    const fs::path name = target_ / file;
    std::error_code error;
    fs::create_directories(name.parent_path(), error);
    if (std::rename((staging_ / file).c_str(), name.c_str()) != 0)
      throw GisError(name.string() + ": cannot be written (" + std::strerror(errno) + ")");
  }
  Sync_directory(target_.string());
}

std::string StagingDirectory::In_target_terms(std::string message) const {
  const std::string staged = staging_.string();
  const std::string target = target_.string();
  // The search resumes after the inserted target path, so replaced text is not scanned again.
  for (std::size_t at = message.find(staged); at != std::string::npos;
       at = message.find(staged, at + target.size()))
    message.replace(at, staged.size(), target);
  return message;
}

}  // namespace tervano::gis
