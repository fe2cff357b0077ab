#include "console_host.h"

#include <fnmatch.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "interrupts.h"
#include "run/run.h"
#include "state/formatted.h"

namespace tervano::batch {

namespace {

// Progress on a terminal is redrawn at most this often, so that thousands
// of passes a second are not slowed down by printing.
constexpr std::chrono::milliseconds PROGRESS_INTERVAL{50};

void Write_stderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// The run's log, where the run writes it: in its output folder.
std::string Log_path(const RunRequest& request) {
  const std::filesystem::path log = Folders_of(request).Output("log.fil");
  return std::filesystem::absolute(log).lexically_normal().string();
}

// The names the desktop program lists as demand scenarios and region maps.
bool Named_like(const std::string& name, const char* mask) {
  const std::string base = std::filesystem::path(name).filename().string();
  return fnmatch(mask, base.c_str(), 0) == 0;
}

// The model's progress lines come with the blanks that placed them on a
// console line.
std::string Without_leading_blanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

}  // namespace

ConsoleHost::ConsoleHost(const RunRequest& request, bool beep)
    : request_(request), beep_(beep), terminal_(isatty(STDERR_FILENO) == 1) {
  // A width of 0 or 1 is ignored in favour of the preset one, since drawing cuts the text to one
  // less than the width. The size is read once, so later resizing of the window has no effect.
  winsize size{};
  if (terminal_ && ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
    terminal_width_ = size.ws_col;
}

void ConsoleHost::Begin() {
  // The region name comes from the command line, which the desktop program
  // signals with a beep.
  Beep();
  Show_status("Loading...");
}

void ConsoleHost::Run_started(const RunStart& start) { years_ = start.years; }

void ConsoleHost::Year_started(const YearStart& year) {
  year_ = year.year;
  years_ = year.years;
  remaining_.Year_started(year.year, year.years, Now());
  showing_pass_ = false;
  Show_status("Loading...");
  if (Interrupt_requested() && !stop_taken_) Take_interrupt();
}

void ConsoleHost::Pass_done(const PassReport& pass) {
  last_pass_ = pass;
  showing_pass_ = true;
  progress_stale_ = true;
  // Without a terminal the estimate shows once a year: the year's first pass
  // and its end time its passes, and the clock is not read after each pass.
  if (terminal_ || pass.pass == 1) remaining_.Pass_done(pass.pass, Now());
  if (Interrupt_requested() && !stop_taken_) Take_interrupt();
  if (terminal_) Draw_progress_if_due();
}

void ConsoleHost::Year_solved(const YearReport& year) {
  ++years_completed_;
  remaining_.Year_solved(year.passes, Now());
  if (terminal_) {
    Draw_progress();
    return;
  }
  std::string line =
      Year_text() + Formatted(": %d pass%s, largest deviation %.2f, average deviation %.2f",
                              year.passes, year.passes == 1 ? "" : "es",
                              last_pass_.largest_deviation, last_pass_.average_deviation);
  if (const std::string left = Time_left(); !left.empty()) line += "; " + left;
  Print_line(line);
}

void ConsoleHost::Year_ended(int) {
  remaining_.Year_ended(Now());
  Beep();
}

void ConsoleHost::Model_message(const ModelMessage& message) {
  if (message.kind == MessageKind::warning) {
    Print_line("warning: " + message.text);
    return;
  }
  // Progress lines show in the progress line only; without a terminal they
  // would add a line per year and tell nothing new.
  if (!terminal_) return;
  showing_pass_ = false;
  status_ = Without_leading_blanks(message.text);
  Draw_progress();
}

void ConsoleHost::Run_finished(const RunEnd& end) {
  std::string done;
  switch (end.completion) {
    case Completion::probability_maps:
      done = "probability maps of year 1 written";
      break;
    case Completion::influence_maps:
      done = "influence maps of year 1 written";
      break;
    case Completion::all_years:
      done = Formatted("%d year%s simulated", end.years_simulated,
                       end.years_simulated == 1 ? "" : "s");
      break;
  }
  if (end.completion != Completion::influence_maps) Beep();
  Keep_progress();
  Print_line("Finished: " + done + Seed_text() + "; log in " + Log_path(request_));
}

void ConsoleHost::Run_failed(const RunFailure& failure) {
  Keep_progress();
  std::string line = failure.reason.starts_with("ERROR ") ? "Error" + failure.reason.substr(5)
                                                          : "Error: " + failure.reason;
  if (failure.logged) line += " (see " + Log_path(request_) + ")";
  Print_line(line + Seed_text());
  if (failure.failure == Failure::fatal_error && Arguments_look_swapped())
    Print_line(
        "The two file arguments may be swapped: the demand file comes first, then the "
        "region file (tervano-batch DEMAND_FILE REGION_FILE).");
}

void ConsoleHost::Run_stopped(const RunStop& stop) {
  Keep_progress();
  Print_line(Formatted("Run stopped in year %d of %d; the maps of the years before are written",
                       stop.year, stop.years) +
             Seed_text() + "; log in " + Log_path(request_));
}

// One match is enough: a demand file called "region1.fil" or a region file called "demand.in1"
// brings up the hint.
bool ConsoleHost::Arguments_look_swapped() const {
  return Named_like(request_.demand_file, "regi*.*") ||
         Named_like(request_.region_file, "demand.in?");
}

std::string ConsoleHost::Seed_text() const {
  return request_.seed ? "; seed " + std::to_string(*request_.seed) : "";
}

std::string ConsoleHost::Year_text() const { return Formatted("year %d of %d", year_, years_); }

std::string ConsoleHost::Time_left() const {
  if (run_ended_) return "";
  const std::optional<TimeLeft> left = remaining_.Left(Now());
  return left ? Time_left_text(*left) : "";
}

double ConsoleHost::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

// The compact form leaves out words, so that the estimate at the end still
// fits an 80-column terminal.
std::string ConsoleHost::Progress_text(bool compact) const {
  if (year_ == 0) return status_;
  std::string text = compact ? Formatted("year %d/%d", year_, years_) : Year_text();
  if (!showing_pass_)
    text += "  " + status_;
  else if (compact)
    text += Formatted("  pass %d  largest %.2f  average %.2f", last_pass_.pass,
                      last_pass_.largest_deviation, last_pass_.average_deviation);
  else
    text += Formatted("  pass %d  largest deviation %.2f  average deviation %.2f", last_pass_.pass,
                      last_pass_.largest_deviation, last_pass_.average_deviation);
  if (const std::string left = Time_left(); !left.empty()) text += "  " + left;
  return text;
}

std::string ConsoleHost::Fitted_progress_text() const {
  std::string text = Progress_text(false);
  if (static_cast<int>(text.size()) >= terminal_width_) text = Progress_text(true);
  if (static_cast<int>(text.size()) >= terminal_width_) text.resize(terminal_width_ - 1);
  return text;
}

void ConsoleHost::Show_status(const std::string& text) {
  status_ = text;
  if (terminal_)
    Draw_progress();
  else if (year_ == 0)
    // Without a terminal the run's first status makes a line; the year
    // lines follow.
    Print_line(text);
}

void ConsoleHost::Draw_progress() {
  const std::string text = Fitted_progress_text();
  Write_stderr("\r" + text + "\033[K");
  progress_shown_ = true;
  progress_stale_ = false;
  next_draw_ = std::chrono::steady_clock::now() + PROGRESS_INTERVAL;
}

void ConsoleHost::Draw_progress_if_due() {
  if (std::chrono::steady_clock::now() >= next_draw_) Draw_progress();
}

void ConsoleHost::Print_line(const std::string& text) {
  Clear_progress();
  Write_stderr(text + "\n");
}

void ConsoleHost::Clear_progress() {
  if (!progress_shown_) return;
  Write_stderr("\r\033[K");
  progress_shown_ = false;
  progress_stale_ = true;
}

void ConsoleHost::Keep_progress() {
  run_ended_ = true;  // nothing is left: the kept line shows no estimate
  if (!progress_shown_) return;
  Draw_progress();
  Write_stderr("\n");
  progress_shown_ = false;
}

void ConsoleHost::Take_interrupt() {
  stop_taken_ = true;
  Print_line("Interrupted: stopping the run (interrupt again to end at once)");
  if (run_ != nullptr) run_->Request_stop();
}

void ConsoleHost::Beep() const {
  if (beep_) Write_stderr("\a");
}

}  // namespace tervano::batch
