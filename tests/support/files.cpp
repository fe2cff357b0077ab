/*
 * Moves whole files to and from strings through binary streams, so line ends and other bytes pass
 * unchanged in both directions.
 */
#include "files.h"

#include <fstream>
#include <sstream>

namespace tervano::testing {

std::string Read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

bool File_exists(const std::filesystem::path& file) { return std::filesystem::exists(file); }

}  // namespace tervano::testing
