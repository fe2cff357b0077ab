// Whole folders for the tests: copied, read with the log's times masked,
// and compared file by file.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tervano::testing {

// Copies the files of a folder (not its subfolders), replacing those there.
void Copy_folder(const std::filesystem::path& from, const std::filesystem::path& to);
// The files of a folder by name, the times of its log masked.
std::map<std::string, std::string> Folder_files(const std::filesystem::path& folder);
// Both folders hold the same files with the same bytes (the log's times
// aside); each difference is named as a test failure.
void Expect_same_files(const std::filesystem::path& expected, const std::filesystem::path& found);

}  // namespace tervano::testing
