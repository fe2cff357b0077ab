#include "test_dir.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "state/state.h"

namespace tervano::testing {

void TempDirTest::SetUp() {
  previous_dir_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "tervano-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  ASSERT_NE(made, nullptr);
  dir_ = made;
  std::filesystem::current_path(dir_);
  Reset_state();
}

void TearDown_dir(const std::filesystem::path& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

void TempDirTest::TearDown() {
  Reset_state();
  std::filesystem::current_path(previous_dir_);
  TearDown_dir(dir_);
}

void TempDirTest::Write_file(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

std::string TempDirTest::Read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempDirTest::File_exists(const std::string& name) { return std::filesystem::exists(name); }

}  // namespace tervano::testing
