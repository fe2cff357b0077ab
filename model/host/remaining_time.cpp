/*
 * Keeps a running estimate of how long a run still needs, built from the events it is fed. Pass
 * ends add up to a time per pass, and Year_ended folds the finished year into the completed
 * totals. Left reads those totals and the year under way without changing them, so it can be asked
 * during a year or between two. Time_left_text then puts its answer into words.
 */
#include "host/remaining_time.h"

#include <algorithm>
#include <cmath>

namespace tervano {

void RemainingTime::Year_started(int year, int years, double now) {
  year_ = year;
  years_ = years;
  in_year_ = true;
  year_start_ = now;
  first_pass_ = 0;
  passes_ = 0;
  solved_ = false;
}

void RemainingTime::Pass_done(int pass, double now) {
  // A pass outside a year is dropped, and so is pass 0, since first_pass_ uses 0 for none seen
  // yet.
  if (!in_year_ || pass < 1) return;
  if (first_pass_ == 0) {
    first_pass_ = pass;
    first_pass_end_ = now;
  }
  passes_ = pass;
  last_pass_end_ = now;
}

void RemainingTime::Year_solved(int passes, double now) {
  // Counts the last pass even when the front end left its report out.
  Pass_done(passes, now);
  solved_ = in_year_;
}

void RemainingTime::Year_ended(double now) {
  if (!in_year_) return;
  // The time runs from pass end to pass end: with passes 3 to 11 seen it covers 8 passes, and the
  // span up to the end of pass 3 falls to the other time.
  const double passes_seconds = passes_ > first_pass_ ? last_pass_end_ - first_pass_end_ : 0;
  if (passes_ > first_pass_) {
    completed_pass_time_.seconds += passes_seconds;
    completed_pass_time_.passes += passes_ - first_pass_;
  }
  completed_other_seconds_ += std::max(now - year_start_ - passes_seconds, 0.0);
  completed_passes_ += std::max(passes_, 1);
  ++completed_;
  in_year_ = false;
}

// Over the years completed and the year under way.
double RemainingTime::Seconds_per_pass() const {
  PassTime timed = completed_pass_time_;
  if (in_year_ && passes_ > first_pass_) {
    timed.seconds += last_pass_end_ - first_pass_end_;
    timed.passes += passes_ - first_pass_;
  }
  return timed.passes > 0 ? timed.seconds / static_cast<double>(timed.passes) : 0;
}

// Divides by completed_, so Left returns before calling this while no year is complete.
double RemainingTime::Average_passes() const {
  return static_cast<double>(completed_passes_) / completed_;
}

double RemainingTime::Average_other_seconds() const {
  return completed_other_seconds_ / completed_;
}

std::optional<TimeLeft> RemainingTime::Left(double now) const {
  if (completed_ == 0) return std::nullopt;
  const double per_pass = Seconds_per_pass();
  const double passes = Average_passes();
  const double other = Average_other_seconds();
  // A year to come: its first pass counts with its other time.
  const double year_to_come = other + std::max(passes - 1, 0.0) * per_pass;
  TimeLeft left{std::max(years_ - year_, 0) * year_to_come, false};
  if (in_year_) {
    const double passes_seconds = passes_ > first_pass_ ? last_pass_end_ - first_pass_end_ : 0;
    const double other_so_far = now - year_start_ - passes_seconds;
    // With an average of 20 and 12 passes done, 8 are lacking; before the first pass it is 19, as
    // that one counts with the other time.
    const double passes_lacking = solved_ ? 0 : std::max(passes - std::max(passes_, 1), 0.0);
    left.seconds += passes_lacking * per_pass + std::max(other - other_so_far, 0.0);
    left.at_least = !solved_ && passes_ >= 1 && passes_ >= passes;
  }
  left.seconds = std::max(left.seconds, 0.0);
  return left;
}

namespace {

// The time in the units people read it in, rounded to the nearest step of
// its unit or down to it.
std::string In_units(double seconds, bool round_down) {
  seconds = std::min(seconds, 1e12);  // a whole number of hours still fits
  const double nearest = round_down ? 0 : 0.5;
  auto in_steps = [seconds, nearest](double step) {
    return static_cast<long long>(std::floor(seconds / step + nearest) * step);
  };
  // Where the nearest step of a unit would reach the next unit, the next
  // unit takes over.
  if (seconds < 60 - 5 * nearest) return std::to_string(in_steps(5)) + " s";
  // When rounding to the nearest, 3569 s still gives 59 min; from 3570 s it would be 60, so hours
  // take over.
  if (seconds < 3600 - 60 * nearest) return std::to_string(in_steps(60) / 60) + " min";
  if (seconds < 36000 - 300 * nearest) {
    const long long minutes = in_steps(300) / 60;
    std::string text = std::to_string(minutes / 60) + " h";
    if (minutes % 60 != 0) text += ' ' + std::to_string(minutes % 60) + " min";
    return text;
  }
  return std::to_string(in_steps(3600) / 3600) + " h";
}

}  // namespace

std::string Time_left_text(const TimeLeft& left) {
  // Written as negated comparisons so that a NaN also ends in one of these two answers.
  if (left.at_least && !(left.seconds >= 10)) return "";
  if (!(left.seconds >= 9.5)) return "less than 10 s left";
  std::string text = left.at_least ? "more than " : "about ";
  text += In_units(left.seconds, left.at_least);
  text += " left";
  return text;
}

}  // namespace tervano
