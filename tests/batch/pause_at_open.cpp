// Preloaded into the batch program by its tests: the process stops itself
// (SIGSTOP) just before it opens a file named in TERVANO_PAUSE_AT (names
// separated by ':'), so that a test can act at that moment (send an
// interrupt, say) and then let it go on with SIGCONT. The readers open
// their files with open(); a file being written is opened as its new
// hidden file ".<name>.<16 hex digits>.tmp", which stands for the name.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The name a new hidden file replaces, or the path itself.
std::string_view Name_written(std::string_view path) {
  constexpr std::size_t suffix = 21;  // ".<16 hex digits>.tmp"
  if (path.size() > suffix + 1 && path.starts_with('.') && path.ends_with(".tmp"))
    return path.substr(1, path.size() - 1 - suffix);
  return path;
}

void Pause_if_listed(const char* path) {
  const char* list = std::getenv("TERVANO_PAUSE_AT");
  if (list == nullptr || path == nullptr) return;
  std::string_view names = list;
  const std::string_view wanted = Name_written(path);
  while (!names.empty()) {
    const std::size_t end = names.find(':');
    if (names.substr(0, end) == wanted) {
      kill(getpid(), SIGSTOP);
      return;
    }
    if (end == std::string_view::npos) return;
    names.remove_prefix(end + 1);
  }
}

using OpenFunction = int (*)(const char*, int, ...);

int Open_through(const char* symbol, const char* path, int flags, mode_t mode) {
  Pause_if_listed(path);
  const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, symbol));
  return real(path, flags, mode);
}

mode_t Mode_argument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = Mode_argument(flags, arguments);
  va_end(arguments);
  return Open_through("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = Mode_argument(flags, arguments);
  va_end(arguments);
  return Open_through("open64", path, flags, mode);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
  Pause_if_listed(path);
  using FopenFunction = FILE* (*)(const char*, const char*);
  return reinterpret_cast<FopenFunction>(dlsym(RTLD_NEXT, "fopen"))(path, mode);
}
