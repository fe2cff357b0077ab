#include "run/run_directory.h"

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

// The directory is the current one: the same file on the same device,
// however it is spelt ("./", "../run", a link).
bool Is_current_directory(const std::filesystem::path& directory) {
  struct stat here {};
  struct stat there {};
  return stat(".", &here) == 0 && stat(directory.c_str(), &there) == 0 &&
         here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

}  // namespace

bool Written_by_the_run(std::string_view file_name) {
  for (const std::string_view pattern : RUN_FILE_PATTERNS)
    if (Matches(file_name, pattern)) return true;
  return false;
}

bool Would_be_overwritten_by_the_run(const std::string& name) {
  const std::filesystem::path path(name);
  if (!Written_by_the_run(path.filename().string())) return false;
  return !path.has_parent_path() || Is_current_directory(path.parent_path());
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) close(fd_);
}

bool DirectoryLock::Take() {
  if (fd_ >= 0) return true;
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
