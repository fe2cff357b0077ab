// The command line of the tools around a run (tervano-import, -export,
// -calibrate, -demand, -validate): GDAL-like options with a value each,
// one clear line and a non-zero status on failure.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "output/file_replacement.h"

namespace tervano::tools {

inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 64;

// Wrong usage: the message, then a pointer to --help (status 64).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A whole number from low to high, the whole text and nothing else.
inline bool Whole_number(std::string_view text, long long low, long long high, long long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

class Arguments {
 public:
  Arguments(int argc, char** argv) : argc_(argc), argv_(argv) {}

  bool More() const { return next_ < argc_; }
  std::string_view Next() { return argv_[next_++]; }

  // The value of the option just read.
  std::string Value(std::string_view option) {
    if (!More()) throw UsageError("option " + std::string(option) + " needs a value");
    return argv_[next_++];
  }

  double Number(std::string_view option, double low, double high) {
    const std::string text = Value(option);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // NaN fails both comparisons, so the range is tested as a condition to meet.
    if (error != std::errc() || end != text.data() + text.size() ||
        !(value >= low && value <= high))
      throw UsageError("option " + std::string(option) + " takes a number from " + Show(low) +
                       " to " + Show(high) + ", not '" + text + "'");
    return value;
  }

  long long Integer(std::string_view option, long long low, long long high) {
    const std::string text = Value(option);
    long long value = 0;
    if (!Whole_number(text, low, high, value))
      throw UsageError("option " + std::string(option) + " takes a whole number from " +
                       std::to_string(low) + " to " + std::to_string(high) + ", not '" + text +
                       "'");
    return value;
  }

 private:
  static std::string Show(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }

  int argc_;
  char** argv_;
  int next_ = 1;
};

inline void Change_directory(const std::string& dir) {
  if (chdir(dir.c_str()) != 0)
    throw std::runtime_error("cannot change into " + dir + ": " + std::strerror(errno));
}

// A report or scenario file written whole, or not at all: a failed write
// is an error naming the file and the system's reason, and the file of
// that name stays as it was.
inline void Write_file(const std::string& name, const std::string& text) {
  Replace_file(name, text);
}

inline int Report_usage_error(const char* program, const char* usage, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%sTry '%s --help' for more information.\n", program,
               message.c_str(), usage, program);
  return EXIT_USAGE;
}

inline int Report_usage_error(const char* program, const char* usage, const std::exception& e) {
  return Report_usage_error(program, usage, std::string(e.what()));
}

// "-name" and "--name" alike, as GDAL's tools take them.
inline bool Is_option(std::string_view arg, std::string_view name) {
  if (arg.starts_with("--")) arg.remove_prefix(1);
  return arg == name;
}

inline int Report_failure(const char* program, const std::exception& e) {
  std::fprintf(stderr, "%s: %s\n", program, e.what());
  return EXIT_FAILED;
}

}  // namespace tervano::tools
