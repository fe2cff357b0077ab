// SHA-256 of files, as the manifest records them (lower-case hex).
#pragma once

#include <filesystem>
#include <string>

namespace tervano::ensemble {

// The SHA-256 of the file's bytes; throws std::runtime_error when it
// cannot be read.
std::string File_sha256(const std::filesystem::path& file);

}  // namespace tervano::ensemble
