/*
 * Keeps the run's log and turns a fatal condition into a RunError. Log text goes through a
 * buffered stream, so a write can fail long after the call that printed it; the first failure
 * noted stays in error_ until Close_checked reports and clears it. Fatal formats its message, has
 * Fatal_error put it in the log, and throws the result, whose reason is the same message squeezed
 * onto one line by Reason_of.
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
#include "state/formatted.h"

namespace tervano {

std::string Folder_shown(const std::string& folder) {
  std::error_code error;
  // The current directory is asked for directly: "/x/." made normal would keep a trailing slash,
  // "/x/".
  const std::filesystem::path path = folder.empty() || folder == "."
                                         ? std::filesystem::current_path(error)
                                         : std::filesystem::absolute(folder, error);
  return error ? std::string(".") : path.lexically_normal().string();
}

void RunLog::Note_error() {
  // Zero means no failure, so EIO stands in when errno was not set; a later failure does not
  // replace the first.
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

bool RunLog::Open(const std::string& path, const std::string& folder) {
  Close();
  error_ = 0;
  folder_ = folder;
  const int fd = Open_regular_file_for_writing(path);
  if (fd < 0) return false;
  file_ = fdopen(fd, "w");
  // A stream owns the descriptor only once fdopen succeeds; until then it must be closed here.
  if (file_ == nullptr) close(fd);
  return file_ != nullptr;
}

void RunLog::Print(const char* format, va_list args) {
  if (file_ != nullptr && std::vfprintf(file_, format, args) < 0) Note_error();
}

// False only when no log is open; a failed write is noted in error_ instead.
bool RunLog::Put_now(const std::string& text) {
  if (file_ == nullptr) return false;
  if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0) Note_error();
  return true;
}

void RunLog::Flush() {
  if (file_ != nullptr) (void)std::fflush(file_);
}

std::string RunLog::Write_failure() {
  // A failure in Flush leaves just the stream's error flag, its errno long gone, hence EIO.
  if (error_ == 0 && file_ != nullptr && std::ferror(file_) != 0) error_ = EIO;
  if (error_ == 0) return {};
  return "cannot write log.fil in " + Folder_shown(folder_) + ": " +
         std::error_code(error_, std::generic_category()).message();
}

std::string RunLog::Close_checked() {
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0)
      Note_error();
    else if (std::ferror(file_) != 0 && error_ == 0)
      error_ = EIO;
    if (std::fclose(file_) != 0) Note_error();
    // Cleared before Write_failure, which would otherwise query a closed stream.
    file_ = nullptr;
  }
  std::string failure = Write_failure();
  error_ = 0;
  return failure;
}

void RunLog::Close() {
  if (file_ != nullptr) {
    (void)std::fclose(file_);  // a run's normal end uses Close_checked
    file_ = nullptr;
  }
}

void Log(RunLog& log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  log.Print(format, args);
  va_end(args);
}

void Console(RunEvents& events, const char* text) {
  Report_progress(events, text[0] == '\r' ? text + 1 : text);
}

TimeOfDay Time_of_day() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // Nanoseconds to hundredths, rounded down: 987654321 gives 98, so two digits suffice.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

std::string Missing_file_reason(const std::string& what, const std::string& path,
                                const std::string& folder) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return what + " cannot be read";
  return what + " not found in " + Folder_shown(folder);
}

std::string Reason_of(std::string_view message) {
  std::string words;
  bool blank = false;
  for (const char c : message) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      blank = true;
      continue;
    }
    // A blank is added only before a further word, so "\n bad \n file -- Exit\n" becomes "bad file
    // -- Exit", and then "bad file" once the mark is cut.
    if (blank && !words.empty()) words += ' ';
    blank = false;
    words += c;
  }
  constexpr std::string_view exit_mark = " -- Exit";
  if (words.ends_with(exit_mark)) words.resize(words.size() - exit_mark.size());
  return words;
}

void Fatal(RunLog& log, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string message = Formatted_list(format, args);
  va_end(args);
  throw Fatal_error(log, message);
}

RunError Fatal_error(RunLog& log, const std::string& message) {
  // On disk at once: the run closes the log only where it catches the error.
  const bool logged = log.Put_now(message);
  return RunError(RunEnding::fatal_error, EXIT_FATAL, Reason_of(message), logged);
}

void Fatal_without_log(const std::string& reason) {
  throw RunError(RunEnding::fatal_error, EXIT_FATAL, reason, false);
}

}  // namespace tervano
