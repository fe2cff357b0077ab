// A host for tests: records every call in order and can run a scripted
// action (a click on Stop, say) at the n-th message-processing point.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"

namespace tervano::testing {

// Thrown by End_process so that a test sees the end of the process.
struct ProcessEnded {
  int status;
};

// Runs a step of a run and gives the status the process ended with, or
// NOT_ENDED when the step returned.
inline constexpr int NOT_ENDED = -1;
template <class Step>
int Exit_status_of(Step&& step) {
  try {
    step();
  } catch (const ProcessEnded& ended) {
    return ended.status;
  }
  return NOT_ENDED;
}

class RecordingHost : public Host {
 public:
  RecordingHost();
  ~RecordingHost() override;

  void Set_status(const std::string& text) override;
  void Process_messages() override;
  void Set_year_bar(int position) override;
  void Set_iter_bar_position(int position) override;
  void Set_iter_bar_sel_end(int sel_end) override;
  void Set_visible(Control control, bool visible) override;
  std::string Selected_file(FileList list) override;
  int Param_count() override;
  std::string Param_str(int i) override;
  void Beep(int frequency, int duration) override;
  void Show_error_dialog() override;
  void Show_finished_dialog() override;
  void Terminate() override;
  [[noreturn]] void End_process(int status) override;

  // Every call as one line, such as "status Loading...", "beep 1000 500".
  std::vector<std::string> calls;
  // Calls that start with a prefix (say "status" or "beep").
  std::vector<std::string> Calls_starting(const std::string& prefix) const;

  // The file choice and the command line the run sees.
  std::string selected_region;
  std::string selected_demand;
  std::vector<std::string> arguments;  // ParamStr(1) onward

  // Actions run at the n-th (1-based) processing of messages.
  std::map<int, std::function<void()>> on_process_messages;
  int messages_processed = 0;

 private:
  void Record(const std::string& call) { calls.push_back(call); }
};

}  // namespace tervano::testing
