/*
 * Acts as the model's host while the object lives: the constructor passes it to Set_host and the
 * destructor passes null, so steps that need the host must run in between. Calls that show or do
 * something become lines in calls, while the file choice and the arguments are answered from
 * public fields, which a test fills beforehand, and leave no line.
 */
#include "recording_host.h"

namespace tervano::testing {

namespace {
const char* Control_name(Control control) {
  switch (control) {
    case Control::calcprob:
      return "calcprob";
    case Control::BitBtn1:
      return "BitBtn1";
    case Control::Button4:
      return "Button4";
    case Control::maxdevlabel:
      return "maxdevlabel";
  }
  return "?";
}
}  // namespace

RecordingHost::RecordingHost() { Set_host(this); }
RecordingHost::~RecordingHost() { Set_host(nullptr); }

void RecordingHost::Set_status(const std::string& text) { Record("status " + text); }

// The count goes up before the lookup, so key 1 is the first call; the line is recorded before the
// action runs, so whatever the action records comes after it.
void RecordingHost::Process_messages() {
  Record("process_messages");
  ++messages_processed;
  auto action = on_process_messages.find(messages_processed);
  if (action != on_process_messages.end()) action->second();
}

void RecordingHost::Set_year_bar(int position) { Record("year_bar " + std::to_string(position)); }
void RecordingHost::Set_iter_bar_position(int position) {
  Record("iter_bar_position " + std::to_string(position));
}
void RecordingHost::Set_iter_bar_sel_end(int sel_end) {
  Record("iter_bar_sel_end " + std::to_string(sel_end));
}
void RecordingHost::Set_visible(Control control, bool visible) {
  Record(std::string(visible ? "show " : "hide ") + Control_name(control));
}
std::string RecordingHost::Selected_file(FileList list) {
  return list == FileList::region ? selected_region : selected_demand;
}
int RecordingHost::Param_count() { return static_cast<int>(arguments.size()); }
// Numbering starts at 1: with arguments a and b, 2 gives b, while 0 and 3 give the empty string.
std::string RecordingHost::Param_str(int i) {
  if (i < 1 || i > static_cast<int>(arguments.size())) return "";
  return arguments[i - 1];
}
void RecordingHost::Beep(int frequency, int duration) {
  Record("beep " + std::to_string(frequency) + " " + std::to_string(duration));
}
void RecordingHost::Show_error_dialog() { Record("error_dialog"); }
void RecordingHost::Show_finished_dialog() { Record("finished_dialog"); }
void RecordingHost::Terminate() { Record("terminate"); }
void RecordingHost::End_process(int status) {
  Record("end_process " + std::to_string(status));
  // The exception keeps the promise not to return and carries the status out to a catcher such as
  // Exit_status_of; the line is already recorded by then.
  throw ProcessEnded{status};
}

std::vector<std::string> RecordingHost::Calls_starting(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& call : calls)
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  return found;
}

}  // namespace tervano::testing
