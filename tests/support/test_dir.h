// Every test runs in a fresh temporary directory of its own (the model
// reads and writes the current directory), with a fresh model state.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tervano::testing {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file in the test directory.
  static void Write_file(const std::string& name, const std::string& text);
  // Reads a file of the test directory ("" when missing).
  static std::string Read_file(const std::string& name);
  static bool File_exists(const std::string& name);

  std::filesystem::path dir_;

 private:
  std::filesystem::path previous_dir_;
};

}  // namespace tervano::testing
