// Every test runs in a fresh temporary directory of its own (a run made
// without folders reads and writes the current directory), with a run
// context of its own for single steps: a fresh record, a log that is not
// open, and events that are recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "files.h"
#include "recording_events.h"
#include "run/run_context.h"
#include "scratch_dir.h"

namespace tervano::testing {

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path dir_;
  RecordingEvents events_;
  RunContext run_{events_};
  ModelState& state = run_.state;

 private:
  std::optional<ScratchDir> scratch_;
};

}  // namespace tervano::testing
