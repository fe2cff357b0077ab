// The remaining time of a run from the times of its events, on worked
// examples: no clock is read.
#include "host/remaining_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "test_dir.h"

namespace tervano::testing {
namespace {

using RemainingTimeTest = TempDirTest;

// An event of a run at a time in seconds.
struct Event {
  enum Kind { year, pass, solved, ended } kind;
  int number;  // the year, the pass, or the year's passes
  double at;
};

RemainingTime Fed(int years, const std::vector<Event>& events) {
  RemainingTime estimate;
  for (const Event& e : events) switch (e.kind) {
      case Event::year:
        estimate.Year_started(e.number, years, e.at);
        break;
      case Event::pass:
        estimate.Pass_done(e.number, e.at);
        break;
      case Event::solved:
        estimate.Year_solved(e.number, e.at);
        break;
      case Event::ended:
        estimate.Year_ended(e.at);
        break;
    }
  return estimate;
}

// Year 1 of 3 as worked through: its inputs and probability maps take 1.9 s
// and its first pass 0.1 s (ending at 2.0), ten more passes of 0.1 s end at
// 3.0, its maps take 1 s (ending at 4.0). So 0.1 s a pass, 11 passes and
// 3 s besides the ten timed passes a year: 4 s a year to come.
std::vector<Event> First_year() {
  std::vector<Event> events = {{Event::year, 1, 0.0}, {Event::pass, 1, 2.0}};
  for (int pass = 2; pass <= 11; ++pass) events.push_back({Event::pass, pass, 1.9 + 0.1 * pass});
  events.push_back({Event::solved, 11, 3.0});
  events.push_back({Event::ended, 0, 4.0});
  return events;
}

TEST_F(RemainingTimeTest, NothingIsShownBeforeAYearIsCompleted) {
  std::vector<Event> events = First_year();
  events.pop_back();  // the maps of the first year are not yet written
  for (std::size_t shown = 0; shown <= events.size(); ++shown) {
    const std::vector<Event> so_far(events.begin(), events.begin() + shown);
    EXPECT_FALSE(Fed(3, so_far).Left(3.5).has_value()) << shown << " events";
  }
}

TEST_F(RemainingTimeTest, WorkedExamples) {
  std::vector<Event> second_year_at_pass_5 = First_year();
  second_year_at_pass_5.push_back({Event::year, 2, 4.0});
  second_year_at_pass_5.push_back({Event::pass, 1, 6.0});
  for (int pass = 2; pass <= 5; ++pass)
    second_year_at_pass_5.push_back({Event::pass, pass, 5.9 + 0.1 * pass});
  // The first year with its passes left out but the first: the numbers
  // count them.
  std::vector<Event> passes_left_out = {{Event::year, 1, 0.0},
                                        {Event::pass, 1, 2.0},
                                        {Event::solved, 11, 3.0},
                                        {Event::ended, 0, 4.0}};
  // A second year past the average of 11 passes: pass 31 at 8.0; its passes
  // are done as far as anyone knows, 1 s of its maps is left, then year 3.
  std::vector<Event> long_second_year = First_year();
  long_second_year.push_back({Event::year, 2, 4.0});
  long_second_year.push_back({Event::pass, 1, 5.0});
  long_second_year.push_back({Event::pass, 31, 8.0});
  // A second year solved in 5 passes at 6.4, writing its maps: no passes
  // are lacking, 1 s of its other time is, then year 3.
  std::vector<Event> second_year_solved_early = second_year_at_pass_5;
  second_year_solved_early.push_back({Event::solved, 5, 6.4});
  // A second year solved in as many passes as the first.
  std::vector<Event> second_year_solved = long_second_year;
  second_year_solved.push_back({Event::solved, 31, 8.0});
  // The same year still reading its inputs, 0.5 s in.
  std::vector<Event> second_year_reading = First_year();
  second_year_reading.push_back({Event::year, 2, 4.0});

  const struct {
    const char* name;
    int years;
    std::vector<Event> events;
    double now;
    double left;
    bool at_least;
  } cases[] = {
      // Two years of 4 s to come.
      {"between years 1 and 2", 3, First_year(), 4.0, 8.0, false},
      {"a one-year run's end", 1, First_year(), 4.0, 0.0, false},
      // Year 2 ends at 6.4 + 6 passes x 0.1 s + 1 s of maps = 8.0, year 3 at
      // 12.0.
      {"year 2 at pass 5", 3, second_year_at_pass_5, 6.4, 5.6, false},
      {"passes left out", 3, passes_left_out, 4.0, 8.0, false},
      // 30 timed passes in 4 s: (1 + 3) / (10 + 30) = 0.1 s a pass; the
      // other time of year 2 so far is 4 - 3 = 1 s of its 3 s, so 2 s of it
      // are left, then 4 s for year 3.
      {"a year past the average", 3, long_second_year, 8.0, 6.0, true},
      {"a year solved early", 3, second_year_solved_early, 6.4, 1.0 + 4.0, false},
      {"a long year solved", 3, second_year_solved, 8.0, 6.0, false},
      // 2.5 s of year 2's other time left, its 10 timed passes, year 3.
      {"a year reading its inputs", 3, second_year_reading, 4.5, 2.5 + 1.0 + 4.0, false},
  };
  for (const auto& c : cases) {
    const std::optional<TimeLeft> left = Fed(c.years, c.events).Left(c.now);
    ASSERT_TRUE(left.has_value()) << c.name;
    EXPECT_NEAR(left->seconds, c.left, 1e-9) << c.name;
    EXPECT_EQ(left->at_least, c.at_least) << c.name;
  }
}

// Years that differ in passes: the average year to come is its average
// passes at the time per pass, plus the time besides its passes. Year 1:
// 101 passes, year 2: 301, each pass 0.01 s, 1 s before the first pass ends
// and 0.5 s of maps.
TEST_F(RemainingTimeTest, YearsOfDifferentPassesGiveTheirAverage) {
  std::vector<Event> events;
  double start = 0;
  for (const int passes : {101, 301}) {
    const int year = events.empty() ? 1 : 2;
    events.push_back({Event::year, year, start});
    events.push_back({Event::pass, 1, start + 1.0});
    events.push_back({Event::solved, passes, start + 1.0 + 0.01 * (passes - 1)});
    start += 1.5 + 0.01 * (passes - 1);
    events.push_back({Event::ended, 0, start});
  }
  // Two years of 1.5 s + 200 passes x 0.01 s to come.
  const std::optional<TimeLeft> left = Fed(4, events).Left(start);
  ASSERT_TRUE(left.has_value());
  EXPECT_NEAR(left->seconds, 2 * (1.5 + 2.0), 1e-9);
}

// A run whose years are solved in one pass each: all of a year is its time
// besides the timed passes.
TEST_F(RemainingTimeTest, OnePassYearsCountTheirWholeTime) {
  const std::optional<TimeLeft> left =
      Fed(5, {{Event::year, 1, 0.0}, {Event::pass, 1, 0.7}, {Event::ended, 0, 1.0}}).Left(1.0);
  ASSERT_TRUE(left.has_value());
  EXPECT_NEAR(left->seconds, 4.0, 1e-12);
}

// About: to the nearest 5 s, minute, 5 min or hour. More than: down to them;
// nothing below 10 s, where a lower bound tells nothing.
TEST_F(RemainingTimeTest, TextAsPeopleReadIt) {
  const struct {
    double seconds;
    const char* about;
    const char* more_than;
  } cases[] = {
      {0, "less than 10 s left", ""},
      {9.4, "less than 10 s left", ""},
      {9.5, "about 10 s left", ""},
      {10, "about 10 s left", "more than 10 s left"},
      {34, "about 35 s left", "more than 30 s left"},
      {57.4, "about 55 s left", "more than 55 s left"},
      {57.5, "about 1 min left", "more than 55 s left"},
      {150, "about 3 min left", "more than 2 min left"},
      {3569, "about 59 min left", "more than 59 min left"},
      {3570, "about 1 h left", "more than 59 min left"},
      {5100, "about 1 h 25 min left", "more than 1 h 25 min left"},
      {7200, "about 2 h left", "more than 2 h left"},
      {35849, "about 9 h 55 min left", "more than 9 h 55 min left"},
      {35850, "about 10 h left", "more than 9 h 55 min left"},
      {43200, "about 12 h left", "more than 12 h left"},
      {1e300, "about 277777778 h left", "more than 277777777 h left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Time_left_text({c.seconds, false}), c.about) << c.seconds;
    EXPECT_EQ(Time_left_text({c.seconds, true}), c.more_than) << c.seconds;
  }
}

}  // namespace
}  // namespace tervano::testing
