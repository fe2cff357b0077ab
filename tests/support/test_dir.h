// Every test runs in a fresh temporary directory of its own (the model
// reads and writes the current directory), with a fresh model state.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "files.h"
#include "scratch_dir.h"

namespace tervano::testing {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path dir_;

 private:
  std::optional<ScratchDir> scratch_;
};

}  // namespace tervano::testing
