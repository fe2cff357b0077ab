// A set of files that replaces files of a directory all at once, at the
// end: they are written into a hidden directory inside it, and moved over
// their names only when every one is written. A failure before that leaves
// the directory as it was; a kill leaves at most the hidden directory.
#pragma once

#include <filesystem>
#include <string>

#include "gdal_support.h"

namespace tervano::gis {

class StagingDirectory {
 public:
  // Makes the hidden directory in target; throws GisError when it cannot.
  explicit StagingDirectory(const std::filesystem::path& target);
  // Without Commit the staged files go, and the target stays as it was.
  ~StagingDirectory();
  StagingDirectory(const StagingDirectory&) = delete;
  StagingDirectory& operator=(const StagingDirectory&) = delete;

  // Moves every staged file over its name in the target (a link or a FIFO
  // there gives way) and removes the hidden directory; throws GisError
  // naming the file that cannot be moved.
  void Commit();
  // Runs a write into the staging directory; a GisError it throws names
  // the file as the target will have it.
  template <class Write>
  void Stage(Write write) const {
    try {
      write(staging_);
    } catch (const GisError& error) {
      throw GisError(In_target_terms(error.what()));
    }
  }

 private:
  std::string In_target_terms(std::string message) const;

  std::filesystem::path target_;
  std::filesystem::path staging_;
};

}  // namespace tervano::gis
