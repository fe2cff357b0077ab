#include "console_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "run/run.h"
#include "state/state.h"

namespace tervano::batch {

namespace {

// Progress on a terminal is redrawn at most this often, so that thousands
// of passes a second are not slowed down by printing.
constexpr std::chrono::milliseconds PROGRESS_INTERVAL{50};

volatile std::sig_atomic_t interrupt_requested = 0;

void On_interrupt(int) {
  if (interrupt_requested) {
    static const char message[] = "\nInterrupted\n";
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(130);
  }
  interrupt_requested = 1;
}

// The run shows the pass number of every iteration as its status text.
bool Is_pass_count(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

int Years_of_run() { return state.end_year - state.start_year; }

std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

void Write_stderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

ConsoleHost::ConsoleHost(std::vector<std::string> arguments, bool beep, bool probability_maps_only)
    : arguments_(std::move(arguments)),
      beep_(beep),
      probability_maps_only_(probability_maps_only),
      terminal_(isatty(STDERR_FILENO) == 1) {
  winsize size{};
  if (terminal_ && ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
    terminal_width_ = size.ws_col;
}

void ConsoleHost::Set_status(const std::string& text) {
  status_ = text;
  status_is_pass_count_ = Is_pass_count(text);
  if (status_is_pass_count_) {
    progress_stale_ = true;
    return;
  }
  if (In_year_loop() && text == "Loading...") ++years_begun_;
  if (terminal_) {
    Draw_progress();
  } else if (text != last_status_line_) {
    // Without a terminal only changes of the status text make a line.
    last_status_line_ = text;
    Print_line(Progress_text());
  }
}

void ConsoleHost::Model_message(const ModelMessage& message) {
  if (message.kind == MessageKind::warning) Print_line("warning: " + message.text);
}

void ConsoleHost::Process_messages() {
  if (interrupt_requested && !stop_taken_) Take_interrupt();
  if (terminal_ && progress_stale_) Draw_progress_if_due();
}

void ConsoleHost::Set_year_bar(int) {
  // Outside the year loop the bar is only reset; inside, a year has ended
  // with a solution.
  if (!In_year_loop()) return;
  ++years_completed_;
  if (terminal_)
    Draw_progress();
  else
    Print_line(Year_text() + Format(": %d pass%s, largest deviation %.2f, average deviation %.2f",
                                    state.iteration, state.iteration == 1 ? "" : "es",
                                    state.max_dev, Average_deviation()));
}

int ConsoleHost::Param_count() { return static_cast<int>(arguments_.size()); }

std::string ConsoleHost::Param_str(int i) {
  if (i < 1 || i > Param_count()) return "";
  return arguments_[i - 1];
}

void ConsoleHost::Beep(int, int) {
  if (beep_) Write_stderr("\a");
}

void ConsoleHost::Show_error_dialog() {
  Keep_progress();
  Print_line("Error - see log.fil for details");
}

void ConsoleHost::Show_finished_dialog() { Report_finished(); }

void ConsoleHost::Report_finished() {
  const std::string log = (std::filesystem::current_path() / "log.fil").string();
  std::string done;
  if (probability_maps_only_ && years_begun_ > 0)
    done = "probability maps of year 1 written";
  else
    done = Format("%d year%s simulated", years_completed_, years_completed_ == 1 ? "" : "s");
  Keep_progress();
  Print_line("Finished: " + done + "; log in " + log);
}

void ConsoleHost::End_process(int status) {
  Clear_progress();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}

bool ConsoleHost::In_year_loop() const { return state.year >= 1 && Years_of_run() >= 1; }

std::string ConsoleHost::Year_text() const {
  // After the last year the counter stands one past it.
  return Format("year %d of %d", std::min(state.year, Years_of_run()), Years_of_run());
}

std::string ConsoleHost::Progress_text() const {
  if (!In_year_loop()) return status_;
  if (!status_is_pass_count_) return Year_text() + "  " + status_;
  return Year_text() + "  pass " + status_ +
         Format("  largest deviation %.2f  average deviation %.2f", state.max_dev,
                Average_deviation());
}

void ConsoleHost::Draw_progress() {
  std::string text = Progress_text();
  if (static_cast<int>(text.size()) >= terminal_width_) text.resize(terminal_width_ - 1);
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
  if (!progress_shown_) return;
  Draw_progress();
  Write_stderr("\n");
  progress_shown_ = false;
}

void ConsoleHost::Take_interrupt() {
  stop_taken_ = true;
  Print_line("Interrupted: stopping the run (interrupt again to end at once)");
  BitBtn1Click();
}

void Install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = On_interrupt;
  // Reads and writes of the run go on after the handler instead of failing.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace tervano::batch
