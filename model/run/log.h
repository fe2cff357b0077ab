// The run's log "log.fil", the console progress lines and the fatal-error
// convention, shared by every step of a run.
#pragma once

namespace tervano {

// Exit statuses of the process.
inline constexpr int EXIT_COMPLETED = 0;
inline constexpr int EXIT_FATAL = 1;
inline constexpr int EXIT_NO_SOLUTION = 2;

// A formatted entry in the open log (nothing happens when no log is open).
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A progress text on standard output.
void Console(const char* text);
// Carriage return, 77 blanks, carriage return: clears the progress line.
void Console_clear_line();

// The time of day as "%2d:%02d:%02d.%02d" arguments.
struct TimeOfDay {
  int hour, minute, second, hundredths;
};
TimeOfDay Time_of_day();

// Close the log if it is open.
void Close_log();

// The fatal-error convention: the message goes to the log, the log is
// closed, the error dialog is shown modally, the process ends with status 1.
[[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The variant without a log line and without closing the log (a missing
// "main.1", a demand scenario that cannot be opened, a yearly demand file
// that cannot be created).
[[noreturn]] void Fatal_without_log();

// Ends a run that has closed its log already: error dialog, then the status.
[[noreturn]] void End_with_error_dialog(int status);

}  // namespace tervano
