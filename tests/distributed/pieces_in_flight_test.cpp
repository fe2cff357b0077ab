// The text that the ranks send rank 0 in pieces (the rows of the maps)
// arrives whole and in the order sent, also when a rank sends more than it
// may hold in flight and waits for rank 0 to take the oldest pieces.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "ranks_environment.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

struct Flight {
  int ranks;
  const char* max_text_in_flight;  // bytes
};

class PiecesInFlight : public TempDirTest, public ::testing::WithParamInterface<Flight> {};

TEST_P(PiecesInFlight, ArriveWholeAndInOrder) {
  const Flight& flight = GetParam();
  ProgramCall call{TERVANO_MPIEXEC,
                   {"--oversubscribe", "--allow-run-as-root", "-np", std::to_string(flight.ranks),
                    TERVANO_PIECES_IN_FLIGHT, flight.max_text_in_flight}};
  call.directory = dir_;
  call.environment = Ranks_environment(dir_);
  const ProgramEnd end = Run_program(call, 120);
  EXPECT_EQ(end.status, 0) << end.err;
}

INSTANTIATE_TEST_SUITE_P(Bounds, PiecesInFlight,
                         ::testing::Values(
                             // Each piece waits for the one before it; a few pieces at a time.
                             Flight{2, "1"}, Flight{3, "1"}, Flight{3, "60000"},
                             // Every piece of a round in flight at once.
                             Flight{3, "67108864"}),
                         [](const ::testing::TestParamInfo<Flight>& info) {
                           return std::to_string(info.param.ranks) + "RanksHoldingAtMost" +
                                  info.param.max_text_in_flight + "Bytes";
                         });

}  // namespace
}  // namespace tervano::testing
