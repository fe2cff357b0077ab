// A fixture for the readers of the yearly input files: a temporary
// directory, fresh grids and an open log, with helpers
// for a step that must end the run.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "recording_events.h"
#include "run/log.h"
#include "state/state.h"
#include "test_dir.h"

namespace tervano::testing {

// The grids of the largest classic study area (108 x 128 cells, 16 general
// slots, 5 types), made before a test sets its own counts; the readers
// address the cells by row and column, so a smaller area fits in them.
inline void Make_classic_full_size_grids(ModelState& state, RunLog& log) {
  const struct {
    int nrows, ncols, n_cover, n_total_factors;
  } counts = {state.nrows, state.ncols, state.n_cover, state.n_total_factors};
  state.nrows = CLASSIC_CAPACITIES.rows;
  state.ncols = CLASSIC_CAPACITIES.cols;
  state.n_cover = CLASSIC_CAPACITIES.cover;
  state.n_total_factors = CLASSIC_CAPACITIES.grid_slots;
  Make_mat(state, log);
  state.nrows = counts.nrows;
  state.ncols = counts.ncols;
  state.n_cover = counts.n_cover;
  state.n_total_factors = counts.n_total_factors;
}

class ReaderTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Make_classic_full_size_grids(state, run_.log);
    ASSERT_TRUE(run_.log.Open("log.fil", "."));
  }

  // The log as written so far (the log may be closed already).
  std::string Log_text() {
    run_.log.Flush();
    return Read_file("log.fil");
  }

  // Runs a step that must end the run with status 1, and returns the log.
  template <class Step>
  std::string Log_of_fatal(Step step) {
    EXPECT_EQ(Exit_status_of(step), 1) << "the run went on, or ended otherwise";
    return Log_text();
  }
};

}  // namespace tervano::testing
