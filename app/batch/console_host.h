// The console host of the batch program: the run's status and progress go to
// standard error, the two dialogs become lines, an interrupt acts as Stop.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "host/host.h"

namespace tervano::batch {

class ConsoleHost : public Host {
 public:
  // arguments: the positional arguments (demand file, region file);
  // probability_maps_only: the run writes the probability maps only.
  ConsoleHost(std::vector<std::string> arguments, bool beep, bool probability_maps_only);

  void Set_status(const std::string& text) override;
  void Process_messages() override;
  void Set_year_bar(int position) override;
  void Set_iter_bar_position(int) override {}
  void Set_iter_bar_sel_end(int) override {}
  void Set_visible(Control, bool) override {}
  std::string Selected_file(FileList) override { return ""; }
  int Param_count() override;
  std::string Param_str(int i) override;
  void Beep(int frequency, int duration) override;
  void Show_error_dialog() override;
  void Show_finished_dialog() override;
  void Terminate() override { terminated_ = true; }
  [[noreturn]] void End_process(int status) override;
  // A warning about an input goes out as a line of its own.
  void Model_message(const ModelMessage& message) override;

  // True once the run has asked for the program's end.
  bool Terminated() const { return terminated_; }
  // The one-line summary of a completed run.
  void Report_finished();

 private:
  bool In_year_loop() const;
  std::string Year_text() const;
  std::string Progress_text() const;
  void Draw_progress();
  void Draw_progress_if_due();
  // A line of its own; on a terminal it replaces the progress line.
  void Print_line(const std::string& text);
  void Clear_progress();
  // Leaves the last progress on the screen, so that the line after it
  // keeps the state in which the run ended.
  void Keep_progress();
  void Take_interrupt();

  std::vector<std::string> arguments_;
  bool beep_;
  bool probability_maps_only_;
  bool terminal_;
  int terminal_width_ = 80;
  bool terminated_ = false;
  bool stop_taken_ = false;

  std::string status_;
  bool status_is_pass_count_ = false;
  std::string last_status_line_;
  bool progress_shown_ = false;
  bool progress_stale_ = false;
  std::chrono::steady_clock::time_point next_draw_{};

  // Years whose reading began, and years that ended with a solution.
  int years_begun_ = 0;
  int years_completed_ = 0;
};

// Makes SIGINT act as the Stop button (taken at the run's next
// message-processing point); a second interrupt ends the program at once.
void Install_interrupt_handler();

}  // namespace tervano::batch
