/*
 * Keeps the run's log in state.log_file and the first failed write to it in log_error, which
 * outlives the stream. Open_log clears that error, so it comes before the first entry; Log,
 * Fatal_error and Close_log_checked set it, and Log_write_failure words it. Fatal formats its
 * message and throws the error that Fatal_error makes after flushing the text to the log.
 */
#include "run/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "host/run_events.h"
#include "input/files.h"
#include "state/state.h"

namespace tervano {

namespace {

// The error of the first write to the open log that failed; 0 while every
// write has reached the file (or its buffer).
int log_error = 0;

// Call it straight after the failed call, while errno still holds the reason.
void Note_log_error() {
  if (log_error == 0) log_error = errno != 0 ? errno : EIO;
}

}  // namespace

std::string Current_directory() {
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::current_path(error);
  return error ? std::string(".") : directory.string();
}

void Log(const char* format, ...) {
  if (state.log_file == nullptr) return;
  va_list args;
  va_start(args, format);
  if (std::vfprintf(state.log_file, format, args) < 0) Note_log_error();
  va_end(args);
}

// A leading '\r' is dropped: "\r  ...writing files" is reported as "  ...writing files".
void Console(const char* text) { Report_progress(text[0] == '\r' ? text + 1 : text); }

TimeOfDay Time_of_day() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // Nanoseconds cut down to hundredths: 987654321 gives 98.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

bool Open_log() {
  Close_log();
  log_error = 0;
  const int fd = Open_regular_file_for_writing("log.fil");
  if (fd < 0) return false;
  state.log_file = fdopen(fd, "w");
  // A failed fdopen leaves the descriptor open, so it is closed here.
  if (state.log_file == nullptr) close(fd);
  return state.log_file != nullptr;
}

std::string Log_write_failure() {
  // The stream's error flag carries no errno, so EIO stands in.
  if (log_error == 0 && state.log_file != nullptr && std::ferror(state.log_file) != 0)
    log_error = EIO;
  if (log_error == 0) return {};
  return "cannot write log.fil in " + Current_directory() + ": " +
         std::error_code(log_error, std::generic_category()).message();
}

std::string Close_log_checked() {
  if (state.log_file != nullptr) {
    // Buffered entries may fail only at this flush, and the error flag must be read before fclose
    // ends the stream.
    if (std::fflush(state.log_file) != 0)
      Note_log_error();
    else if (std::ferror(state.log_file) != 0 && log_error == 0)
      log_error = EIO;
    if (std::fclose(state.log_file) != 0) Note_log_error();
    state.log_file = nullptr;
  }
  // Worded before the reset, since the text is built from log_error.
  std::string failure = Log_write_failure();
  log_error = 0;
  return failure;
}

void Close_log() {
  if (state.log_file != nullptr) {
    (void)std::fclose(state.log_file);  // a run's normal end uses Close_log_checked
    state.log_file = nullptr;
  }
}

std::string Missing_file_reason(const std::string& what, const std::string& file_name) {
  std::error_code error;
  if (std::filesystem::exists(file_name, error)) return what + " cannot be read";
  return what + " not found in " + Current_directory();
}

std::string Reason_of(std::string_view message) {
  std::string words;
  bool blank = false;
  for (const char c : message) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      blank = true;
      continue;
    }
    // A run of blanks becomes one, and only between words: "\n bad value\n -- Exit\n" becomes "bad
    // value -- Exit", then "bad value".
    if (blank && !words.empty()) words += ' ';
    blank = false;
    words += c;
  }
  constexpr std::string_view exit_mark = " -- Exit";
  if (words.ends_with(exit_mark)) words.resize(words.size() - exit_mark.size());
  return words;
}

void Fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Measuring the length uses up an argument list, so it works on a copy and args stays fresh for
  // the real formatting.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message(length > 0 ? length : 0, '\0');
  (void)std::vsnprintf(message.data(), message.size() + 1, format, args);
  va_end(args);
  throw Fatal_error(message);
}

RunError Fatal_error(const std::string& message) {
  const bool logged = state.log_file != nullptr;
  if (logged) {
    // On disk at once: the run closes the log only where it catches the error.
    if (std::fputs(message.c_str(), state.log_file) < 0 || std::fflush(state.log_file) != 0)
      Note_log_error();
  }
  return RunError(RunEnding::fatal_error, EXIT_FATAL, Reason_of(message), logged);
}

void Fatal_without_log(const std::string& reason) {
  throw RunError(RunEnding::fatal_error, EXIT_FATAL, reason, false);
}

}  // namespace tervano
