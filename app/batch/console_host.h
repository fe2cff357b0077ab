// The console front end of the batch program: the run's events become a
// progress line and a few plain lines on standard error, an interrupt asks
// the run to stop.
#pragma once

#include <chrono>
#include <string>

#include "host/remaining_time.h"
#include "host/run_events.h"
#include "run/run.h"

namespace tervano::batch {

class ConsoleHost : public RunEvents {
 public:
  ConsoleHost(const RunRequest& request, bool beep);

  // The run that an interrupt asks to stop.
  void Stop_on_interrupt(Run& run) { run_ = &run; }

  // The front end's part of a run's entry, before the run is asked for.
  void Begin();

  void Run_started(const RunStart& start) override;
  void Year_started(const YearStart& year) override;
  void Pass_done(const PassReport& pass) override;
  void Year_solved(const YearReport& year) override;
  void Year_ended(int year) override;
  void Model_message(const ModelMessage& message) override;
  void Run_finished(const RunEnd& end) override;
  void Run_failed(const RunFailure& failure) override;
  void Run_stopped(const RunStop& stop) override;

 private:
  std::string Year_text() const;
  // "; seed S" for the closing line of a seeded run, "" otherwise.
  std::string Seed_text() const;
  std::string Progress_text(bool compact) const;
  // The progress line as it fits the terminal.
  std::string Fitted_progress_text() const;
  // "about 3 min left", or "" while there is no estimate.
  std::string Time_left() const;
  // Seconds since the host was made.
  double Now() const;
  void Show_status(const std::string& text);
  void Draw_progress();
  void Draw_progress_if_due();
  // A line of its own; on a terminal it replaces the progress line.
  void Print_line(const std::string& text);
  void Clear_progress();
  // Leaves the last progress on the screen, so that the line after it
  // keeps the state in which the run ended.
  void Keep_progress();
  void Take_interrupt();
  void Beep() const;
  bool Arguments_look_swapped() const;

  RunRequest request_;
  Run* run_ = nullptr;
  bool beep_;
  bool terminal_;
  int terminal_width_ = 80;
  bool stop_taken_ = false;

  int year_ = 0;
  int years_ = 0;
  std::string status_;
  bool showing_pass_ = false;
  PassReport last_pass_;
  bool progress_shown_ = false;
  bool progress_stale_ = false;
  std::chrono::steady_clock::time_point next_draw_{};
  int years_completed_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  RemainingTime remaining_;
  bool run_ended_ = false;
};

}  // namespace tervano::batch
