// The run's log "log.fil", the model's progress lines and the fatal-error
// convention, shared by every step of a run.
#pragma once

#include <string>
#include <string_view>

#include "run/run_error.h"

namespace tervano {

// A formatted entry in the open log (nothing happens when no log is open).
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A progress line of the model (" loading", "  ...writing files"),
// reported to the front end.
void Console(const char* text);

// The time of day as "%2d:%02d:%02d.%02d" arguments.
struct TimeOfDay {
  int hour, minute, second, hundredths;
};
TimeOfDay Time_of_day();

// Opens "log.fil" for the run, discarding what it held; false when it
// cannot be opened or is not a regular file (a FIFO, a device, a
// directory), which is then left as it is.
bool Open_log();
// Close the log if it is open.
void Close_log();
// Closes the log if it is open: the reason when a write to it, its last
// flush or its close failed ("cannot write log.fil in <dir>: <error>"),
// empty when every entry reached the file.
std::string Close_log_checked();
// The reason when a write to the open log has failed, empty while none has.
std::string Log_write_failure();

// The fatal-error convention: the message goes to the log and the run ends
// with status 1 by a RunError whose reason is the message in words.
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a message made already, for a handler that ends the run
// itself: the message is logged and the error returned.
RunError Fatal_error(const std::string& message);

// The variant for a failure the log has no line for (a missing "main.1",
// a demand scenario that cannot be read, a yearly demand file that cannot
// be written): the reason goes to the front end only.
[[noreturn]] void Fatal_without_log(const std::string& reason);

// The current directory, the run's, for messages ("." when unknown).
std::string Current_directory();

// "<what> not found in <the current directory>", or "<what> cannot be
// read" when the file is there.
std::string Missing_file_reason(const std::string& what, const std::string& file_name);

// A log message in words: without the blanks and line breaks that lay it
// out in the log, and without a closing "-- Exit".
std::string Reason_of(std::string_view message);

}  // namespace tervano
