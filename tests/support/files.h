// Whole files as text, for the tests: read, written, looked for.
#pragma once

#include <filesystem>
#include <string>

namespace tervano::testing {

// The bytes of a file as they are ("" when it is missing).
std::string Read_file(const std::filesystem::path& file);
// Writes text as it is, replacing the file.
void Write_file(const std::filesystem::path& file, const std::string& text);
bool File_exists(const std::filesystem::path& file);

}  // namespace tervano::testing
