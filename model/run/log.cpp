#include "run/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "host/host.h"
#include "state/state.h"

namespace tervano {

void Log(const char* format, ...) {
  if (state.log_file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(state.log_file, format, args);
  va_end(args);
}

void Console(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
  Report_progress(text[0] == '\r' ? text + 1 : text);
}

void Console_clear_line() {
  std::printf("\r%77s\r", "");
  std::fflush(stdout);
}

TimeOfDay Time_of_day() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10000000)};
}

void Close_log() {
  if (state.log_file != nullptr) {
    std::fclose(state.log_file);
    state.log_file = nullptr;
  }
}

void End_with_error_dialog(int status) {
  host().Show_error_dialog();
  Exit_process(status);
}

void Fatal(const char* format, ...) {
  if (state.log_file != nullptr) {
    va_list args;
    va_start(args, format);
    std::vfprintf(state.log_file, format, args);
    va_end(args);
  }
  Close_log();
  End_with_error_dialog(EXIT_FATAL);
}

void Fatal_without_log() {
  // The log stays open; flush it so that what it holds reaches the disk
  // before the process ends.
  if (state.log_file != nullptr) std::fflush(state.log_file);
  End_with_error_dialog(EXIT_FATAL);
}

}  // namespace tervano
