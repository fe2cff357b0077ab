// The run's log "log.fil", the model's progress lines and the fatal-error
// convention, shared by every step of a run.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "run/run_error.h"

namespace tervano {

class RunEvents;

// The log of one run: the open file and the first write to it that failed.
class RunLog {
 public:
  RunLog() = default;
  ~RunLog() { Close(); }
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Opens the log at `path`, discarding what it held; false when it cannot
  // be opened or is not a regular file (a FIFO, a device, a directory),
  // which is then left as it is. `folder` names its folder in messages.
  bool Open(const std::string& path, const std::string& folder);
  bool is_open() const { return file_ != nullptr; }

  // A formatted entry (nothing happens when the log is not open).
  void Print(const char* format, va_list args);
  // An entry on disk at once; false when it could not be written.
  bool Put_now(const std::string& text);
  // Makes what was written so far reach the file.
  void Flush();

  // The reason when a write to the open log has failed ("cannot write
  // log.fil in <folder>: <error>"), empty while none has.
  std::string Write_failure();
  // Closes the log if it is open: the reason when a write to it, its last
  // flush or its close failed, empty when every entry reached the file.
  std::string Close_checked();
  // Closes the log if it is open.
  void Close();

 private:
  void Note_error();

  std::FILE* file_ = nullptr;
  std::string folder_;
  // The error of the first write that failed; 0 while every write has
  // reached the file (or its buffer).
  int error_ = 0;
};

// A formatted entry in the log (nothing happens when it is not open).
void Log(RunLog& log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A progress line of the model (" loading", "  ...writing files"),
// reported to the front end.
void Console(RunEvents& events, const char* text);

// The time of day as "%2d:%02d:%02d.%02d" arguments.
struct TimeOfDay {
  int hour, minute, second, hundredths;
};
TimeOfDay Time_of_day();

// The fatal-error convention: the message goes to the log and the run ends
// with status 1 by a RunError whose reason is the message in words.
[[noreturn]] void Fatal(RunLog& log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for a message made already, for a handler that ends the run
// itself: the message is logged and the error returned.
RunError Fatal_error(RunLog& log, const std::string& message);

// The variant for a failure the log has no line for (a missing "main.1",
// a demand scenario that cannot be read, a yearly demand file that cannot
// be written): the reason goes to the front end only.
[[noreturn]] void Fatal_without_log(const std::string& reason);

// A folder as messages name it: its absolute path ("." when unknown); the
// current directory for an empty folder.
std::string Folder_shown(const std::string& folder);

// "<what> not found in <folder>", or "<what> cannot be read" when the file
// at `path` is there.
std::string Missing_file_reason(const std::string& what, const std::string& path,
                                const std::string& folder);

// A log message in words: without the blanks and line breaks that lay it
// out in the log, and without a closing "-- Exit".
std::string Reason_of(std::string_view message);

}  // namespace tervano
