#include "run/directory_guards.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

namespace tervano {

namespace {

// The names of the run's files, '#' standing for a decimal number.
constexpr std::array<std::string_view, 7> RUN_FILE_PATTERNS = {
    "log.fil", "cov_all.#", "age.#", "prob1_#.#", "infl_#.#", "demand.#", "sc1gr#.fil"};

bool Is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the decimal number without leading zeros at the start of
// the text ("0" or a first digit of 1 to 9); 0 when there is none.
std::size_t Number_length(std::string_view text) {
  if (text.empty() || !Is_digit(text[0])) return 0;
  if (text[0] == '0') return 1;
  std::size_t length = 1;
  while (length < text.size() && Is_digit(text[length])) ++length;
  return length;
}

// Every '#' of a pattern is followed by a character that is no digit, or
// ends it, so a number is taken whole.
bool Matches(std::string_view name, std::string_view pattern) {
  while (!pattern.empty()) {
    if (pattern[0] == '#') {
      const std::size_t length = Number_length(name);
      if (length == 0) return false;
      name.remove_prefix(length);
    } else {
      if (name.empty() || name[0] != pattern[0]) return false;
      name.remove_prefix(1);
    }
    pattern.remove_prefix(1);
  }
  return name.empty();
}

// The inputs of a study area by the form of their names ('#' a decimal
// number, '*' any text, '?' one character), with what each is.
struct InputName {
  std::string_view pattern, kind;
};
constexpr std::array<InputName, 13> STUDY_AREA_INPUTS = {{
    {"main.1", "main parameter file"},
    {"cov_all.0", "initial land-cover map"},
    {"age.0", "initial age map"},
    {"sc1gr#.fil", "location factor"},
    {"sc1gr#.#", "changing location factor of a year"},
    {"locspec#.fil", "location-specific addition"},
    {"alloc1.reg", "location regression file"},
    {"alloc2.reg", "neighbourhood regression file"},
    {"allow.txt", "conversion matrix"},
    {"neighmat.txt", "neighbourhood settings"},
    {"demand.in?", "demand scenario"},
    {"regi*.*", "region map"},
    {"classes.csv", "class table"},
}};

// A GIS program's sidecar of a map is no region map of its own.
bool Is_sidecar(std::string_view name) {
  for (const std::string_view end : {".aux.xml", ".prj", ".ovr", ".qml"})
    if (name.ends_with(end)) return true;
  return false;
}

bool Matches_input(std::string_view name, std::string_view pattern) {
  if (pattern == "demand.in?") return name.size() == 10 && name.starts_with("demand.in");
  if (pattern == "regi*.*")
    return name.starts_with("regi") && name.find('.', 4) != std::string_view::npos &&
           !Is_sidecar(name);
  return Matches(name, pattern);
}

}  // namespace

bool Same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string Study_area_input_kind(std::string_view file_name) {
  for (const InputName& input : STUDY_AREA_INPUTS)
    if (Matches_input(file_name, input.pattern)) return std::string(input.kind);
  return {};
}

std::string Study_area_input_at(const std::string& output, const std::string& directory) {
  std::error_code error;
  if (!std::filesystem::exists(output, error)) return {};
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (!Study_area_input_kind(name).empty() && Same_file(output, entry.path().string()))
      return name;
  }
  return {};
}

bool Written_by_the_run(std::string_view file_name) {
  for (const std::string_view pattern : RUN_FILE_PATTERNS)
    if (Matches(file_name, pattern)) return true;
  return false;
}

bool Would_be_overwritten_by_the_run(const std::string& name, const std::string& output_folder) {
  const std::filesystem::path path(name);
  if (!Written_by_the_run(path.filename().string())) return false;
  const std::string folder = output_folder.empty() ? "." : output_folder;
  if (!path.has_parent_path()) return Same_file(".", folder);
  return Same_file(path.parent_path().string(), folder);
}

std::string Study_area_input_refusal(const std::string& output, const std::string& directory,
                                     std::initializer_list<std::string_view> kinds_written) {
  const std::string input = Study_area_input_at(output, directory);
  if (input.empty()) return {};
  const std::string kind = Study_area_input_kind(input);
  for (const std::string_view written : kinds_written)
    if (kind == written) return {};
  const bool same_name = std::filesystem::path(output).filename() == input;
  return output + ": is the study area's " + kind + (same_name ? "" : " " + input) +
         "; a tool never overwrites it: name another file";
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) close(fd_);
}

bool DirectoryLock::Take(const std::string& folder) {
  if (fd_ >= 0) return true;
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    fd_ = fd;
    return true;
  }
  const bool held_elsewhere = errno == EWOULDBLOCK;
  close(fd);
  return !held_elsewhere;
}

}  // namespace tervano
