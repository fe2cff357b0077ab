// The record of a run read from its log, against the reviewed outputs of
// the golden cases: the years whose maps a case's run wrote are the ones
// its log says, and a case's own maps all belong to it.
#include "run/run_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "files.h"
#include "log_text.h"

namespace fs = std::filesystem;

namespace tervano::testing {
namespace {

struct RecordCase {
  const char* name;
  RunOutcome outcome;
  std::vector<int> years_written;
  const char* reason;
};

void PrintTo(const RecordCase& record, std::ostream* out) { *out << record.name; }

class GoldenRunRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(GoldenRunRecord, SaysWhatTheRunWrote) {
  const RecordCase& want = GetParam();
  const fs::path expected = fs::path(TERVANO_CASES) / want.name / "expected";
  const RunRecord record = Parse_run_record(Read_file(expected / "log.fil"));
  EXPECT_EQ(record.outcome, want.outcome);
  EXPECT_EQ(record.years_written, want.years_written);
  EXPECT_EQ(record.reason, want.reason);

  // Every map the run left is the run's, but for the land-cover and age
  // maps of the runs that allocate nothing.
  for (const auto& entry : fs::directory_iterator(expected)) {
    const std::string file = entry.path().filename().string();
    const bool map =
        std::regex_match(file, std::regex("(cov_all|age|prob1_\\d+|infl_\\d+)\\.\\d+"));
    const bool no_allocation_map =
        !record.Allocated() && std::regex_match(file, std::regex("(cov_all|age)\\.\\d+"));
    if (map) {
      EXPECT_EQ(record.Holds_map(file), !no_allocation_map) << file;
    }
  }
  // A map of the year after the last written one is an earlier run's.
  const std::string later = std::to_string(record.Last_year_written() + 1);
  EXPECT_FALSE(record.Holds_map("cov_all." + later));
  EXPECT_FALSE(record.Holds_map("age." + later));
  EXPECT_TRUE(record.Holds_map("cov_all.0"));
}

std::vector<int> Years(int from, int to) {
  std::vector<int> years;
  for (int year = from; year <= to; ++year) years.push_back(year);
  return years;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoldenRunRecord,
    ::testing::Values(
        RecordCase{"normal", RunOutcome::completed, Years(1, 3), ""},
        RecordCase{"olinda", RunOutcome::completed, Years(1, 15), ""},
        RecordCase{"two_regions_apart", RunOutcome::completed, Years(1, 3), ""},
        RecordCase{"neighbourhood_local_addition", RunOutcome::completed, Years(1, 3), ""},
        RecordCase{"stop_entry", RunOutcome::completed, Years(1, 3), ""},
        RecordCase{"stop_between_years", RunOutcome::stopped, {1}, "stopped in year 2 of 3"},
        RecordCase{"stop_after_pass", RunOutcome::stopped, {}, "stopped in year 1 of 3"},
        RecordCase{"stop_year_start", RunOutcome::stopped, {}, "stopped in year 1 of 3"},
        RecordCase{"no_solution",
                   RunOutcome::no_solution,
                   {},
                   "no solution within 20000 passes in year 1 of 3"},
        RecordCase{
            "prob_only", RunOutcome::probability_maps, {}, "probability maps only: no allocation"},
        RecordCase{"influence_only",
                   RunOutcome::influence_maps,
                   {},
                   "neighbourhood influence maps only: no allocation"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tests' stopped logs, made from a complete one, are what a run stopped
// so writes.
TEST(StoppedLog, IsTheLogOfARunStoppedAtAYearStart) {
  const fs::path cases = TERVANO_CASES;
  EXPECT_EQ(Log_stopped_at_year_start(Read_file(cases / "normal/expected/log.fil"), 2),
            Read_file(cases / "stop_between_years/expected/log.fil"));
}

}  // namespace
}  // namespace tervano::testing
