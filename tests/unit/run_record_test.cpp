// The record of a run from logs that end in the ways a run can end: the
// years it finished, how it ended and why.
#include "run/run_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tervano {
namespace {

// The log of a run of three types from 2000 to 2003 with tolerances of 1
// (average) and 3 (largest), up to where `years` leaves it.
std::string Log_of(const std::string& years) {
  return "-- Start of simulation at: 10:00:00.00 -- \n\n\n"
         " demand file used: demand.in1\n region file used: region.fil\n"
         " list of cover types: 0 1 2 \n"
         " maximum average difference in demand allowed: 1.000000\n"
         " maximum individual difference in demand allowed: 3.000000\n"
         " start: 2000 end: 2003 \n neighborhood functions: off\n" +
         years;
}

std::string Fractions() { return "\nfraction occupied by land use type 0: 0.5\n"; }

std::string Year(int index, const std::string& last_deviations) {
  return "\n\n\n__++__   simulation for year " + std::to_string(index) +
         "  __+__ \n\n cover type: 0\n\n demand direction for region 0 is 1; demand:     41.0\n" +
         "1       45.0  -       44.0  -       20.0  -  0.501    -  0.500    -  0.499    -  13.04 "
         "8.34 \n" +
         "2       41.0  -       45.0  -       23.0  -  0.501    -  0.500    -  0.499    -  " +
         last_deviations + " \n";
}

const std::string MET = "0.00 0.00", MISSED = "13.04 8.34";

struct Ending {
  const char* what;
  std::string log;
  RunOutcome outcome;
  std::vector<int> years_written;
  std::string reason;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.what; }

class RunRecordEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(RunRecordEnding, GivesTheYearsWrittenAndTheReason) {
  const Ending& ending = GetParam();
  const RunRecord record = Parse_run_record(ending.log);
  EXPECT_EQ(record.outcome, ending.outcome);
  EXPECT_EQ(record.years_written, ending.years_written);
  EXPECT_EQ(record.reason, ending.reason);
  EXPECT_EQ(record.start_year, 2000);
  EXPECT_EQ(record.end_year, 2003);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, RunRecordEnding,
    ::testing::Values(
        // A year's region file missing: the year before it was written.
        Ending{"failed_in_year_2",
               Log_of(Fractions() + Year(1, MET) + Fractions() +
                      "\n\n\n__++__   simulation for year 2  __+__ \n\n no file: region.fil \n"),
               RunOutcome::failed,
               {1},
               "no file: region.fil"},
        // The maps of year 2 could not be written.
        Ending{"maps_not_written",
               Log_of(Fractions() + Year(1, MET) + Fractions() + Year(2, MET) +
                      "\n not able to write file age.2\n"),
               RunOutcome::failed,
               {1},
               "not able to write file age.2"},
        // Killed, or still under way, after year 2's last pass: its maps may
        // be half written until year 3 reads them.
        Ending{"cut_after_the_last_pass",
               Log_of(Fractions() + Year(1, MET) + Fractions() + Year(2, MET)),
               RunOutcome::unfinished,
               {1},
               "the log has no end: the run is still under way or was killed"},
        Ending{"cut_as_year_3_reads_its_map",
               Log_of(Fractions() + Year(1, MET) + Fractions() + Year(2, MET) + Fractions()),
               RunOutcome::unfinished,
               {1, 2},
               "the log has no end: the run is still under way or was killed"},
        // Ctrl-C in year 3, in its passes and at its start.
        Ending{"stopped_in_a_pass",
               Log_of(Fractions() + Year(1, MET) + Fractions() + Year(2, MET) + Fractions() +
                      Year(3, MISSED) + "\nERROR: no solution; program terminated"),
               RunOutcome::stopped,
               {1, 2},
               "stopped in year 3 of 3"},
        Ending{"stopped_at_a_year_start",
               Log_of(Fractions() + Year(1, MET) + Fractions() + Year(2, MET) +
                      "\nERROR: no solution; program terminated"),
               RunOutcome::stopped,
               {1, 2},
               "stopped in year 3 of 3"},
        Ending{"killed_before_the_first_year",
               Log_of(""),
               RunOutcome::unfinished,
               {},
               "the log has no end: the run is still under way or was killed"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(RunRecord, EmptyLogHasNoYears) {
  const RunRecord record = Parse_run_record("");
  EXPECT_EQ(record.start_year, 0);
  EXPECT_FALSE(record.Holds_map("cov_all.1"));
}

TEST(RunRecord, HoldsOnlyItsOwnMaps) {
  RunRecord record =
      Parse_run_record(Log_of(Fractions() + Year(1, MET) + Fractions() + Year(2, MISSED) +
                              "\nERROR: no solution; program terminated"));
  ASSERT_EQ(record.years_written, std::vector<int>{1});
  for (const char* name : {"cov_all.0", "age.0", "cov_all.1", "age.1"})
    EXPECT_TRUE(record.Holds_map(name)) << name;
  for (const char* name :
       {"cov_all.2", "age.2", "cov_all.15", "prob1_0.1", "infl_0.0", "cov_all.01", "cov_all.1.tif",
        "cov_all.", "log.fil", "cov_all.99999999999"})
    EXPECT_FALSE(record.Holds_map(name)) << name;
}

}  // namespace
}  // namespace tervano
