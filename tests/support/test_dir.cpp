/*
 * Each test enters its own scratch directory and leaves it afterwards.
 */
#include "test_dir.h"

namespace tervano::testing {

void TempDirTest::SetUp() {
  scratch_.emplace();
  dir_ = scratch_->path();
}

void TempDirTest::TearDown() { scratch_.reset(); }

}  // namespace tervano::testing
