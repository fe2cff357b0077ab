// What the fuzz targets share: a fresh temporary directory of their own to
// work in, removed at exit, and files written into it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace tervano::fuzz {

// Makes a fresh directory under the system's temporary directory the
// current one for the rest of the process, and removes it at exit.
inline void Enter_fresh_directory() {
  namespace fs = std::filesystem;
  std::string directory = (fs::temp_directory_path() / "tervano-fuzz-XXXXXX").string();
  if (mkdtemp(directory.data()) == nullptr || chdir(directory.c_str()) != 0) std::abort();
  static const fs::path made = directory;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(made, ignored);
  });
}

inline void Write(const std::string& name, const void* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void Write(const std::string& name, const std::string& text) {
  Write(name, text.data(), text.size());
}

// The files of a directory by name, read whole.
inline std::map<std::string, std::string> Read_directory(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>());
  }
  return files;
}

// Empties the current directory and writes the files into it.
inline void Lay_out(const std::map<std::string, std::string>& files) {
  for (const auto& entry : std::filesystem::directory_iterator("."))
    std::filesystem::remove_all(entry.path());
  for (const auto& [name, bytes] : files) Write(name, bytes);
}

}  // namespace tervano::fuzz
