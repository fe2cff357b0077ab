// The host interface: the one narrow door through which a run talks to
// whoever runs it (the desktop window, the batch console, a test recorder).
#pragma once

#include <string>

#include "host/run_events.h"

namespace tervano {

// The controls whose visibility a run switches.
enum class Control { calcprob, BitBtn1, Button4, maxdevlabel };

// The two file lists of the main window.
enum class FileList {
  region,  // FileListBox1, mask "regi*.*"
  demand,  // FileListBox2, mask "demand.in?"
};

class Host : public RunEvents {
 public:
  // Status bar text (bbar.SimpleText).
  virtual void Set_status(const std::string& text) = 0;
  // Let the front end handle what is pending (repaint, clicks such as Stop).
  virtual void Process_messages() = 0;
  // YearBar.Position, 0 to 100.
  virtual void Set_year_bar(int position) = 0;
  // Iterbar.Position (clamped to 0 to 100 by the front end) and Iterbar.SelEnd.
  virtual void Set_iter_bar_position(int position) = 0;
  virtual void Set_iter_bar_sel_end(int sel_end) = 0;
  virtual void Set_visible(Control control, bool visible) = 0;
  // Text of the selected item of a file list, or "" when none is selected.
  virtual std::string Selected_file(FileList list) = 0;
  // The command line: ParamCount and ParamStr(i), 1-based like argv.
  virtual int Param_count() = 0;
  virtual std::string Param_str(int i) = 0;
  // A tone of the given frequency (Hz) and duration (ms).
  virtual void Beep(int frequency, int duration) = 0;
  // Modal dialogs; return when closed.
  virtual void Show_error_dialog() = 0;
  virtual void Show_finished_dialog() = 0;
  // End the program once the running handler has returned.
  virtual void Terminate() = 0;
  // End the process now with this exit status.
  [[noreturn]] virtual void End_process(int status) = 0;
};

// The host of this process; a run needs one to be set.
Host& host();
void Set_host(Host* host);

// Ends the process through the host; never returns, even from a host that
// would.
[[noreturn]] void Exit_process(int status);

}  // namespace tervano
