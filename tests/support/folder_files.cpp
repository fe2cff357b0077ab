/*
 * Copies and compares flat folders of run files by name and content. Expect_same_files reads both
 * folders whole through Folder_files and reports each difference as a failure of its own, so one
 * call shows them all.
 */
#include "folder_files.h"

#include <gtest/gtest.h>

#include "files.h"
#include "log_text.h"

namespace fs = std::filesystem;

namespace tervano::testing {

void Copy_folder(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from))
    fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing);
}

std::map<std::string, std::string> Folder_files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The log goes through Mask_times before it is compared; other files must match byte for byte.
    files[name] = name == "log.fil" ? Mask_times(Read_file(entry.path())) : Read_file(entry.path());
  }
  return files;
}

void Expect_same_files(const fs::path& expected, const fs::path& found) {
  const auto want = Folder_files(expected), got = Folder_files(found);
  for (const auto& [name, text] : want) {
    const auto other = got.find(name);
    if (other == got.end())
      ADD_FAILURE() << found << ": " << name << " missing";
    else if (other->second != text)
      ADD_FAILURE() << found << ": " << name << " differs from " << expected;
  }
  // The loop above sees only expected names; this one finds the files that are in found alone.
  for (const auto& [name, text] : got)
    if (!want.count(name)) ADD_FAILURE() << found << ": " << name << " not expected";
}

}  // namespace tervano::testing
