/*
 * Gives each test a new current directory and a reset model state, resetting the state again
 * before the directory is removed.
 */
#include "test_dir.h"

#include "state/state.h"

namespace tervano::testing {

void TempDirTest::SetUp() {
  scratch_.emplace();
  dir_ = scratch_->path();
  Reset_state();
}

void TempDirTest::TearDown() {
  Reset_state();
  scratch_.reset();
}

}  // namespace tervano::testing
