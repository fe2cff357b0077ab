// The tools' libraries read main.1, classes.csv and log.fil from the
// working directory, as the programs' -C sets it: a call from Python works
// in the study folder for its duration, with the GIL held throughout, so
// that no other Python thread runs while the directory is changed.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tervano::python {

class InStudyFolder {
 public:
  // folder "" stays where it is.
  explicit InStudyFolder(const std::string& folder) {
    if (folder.empty()) return;
    if (!std::filesystem::is_directory(folder))
      throw std::runtime_error("no study area folder " + folder);
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  ~InStudyFolder() {
    if (before_.empty()) return;
    std::error_code ignored;  // the folder we came from went away: stay
    std::filesystem::current_path(before_, ignored);
  }
  InStudyFolder(const InStudyFolder&) = delete;
  InStudyFolder& operator=(const InStudyFolder&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace tervano::python
