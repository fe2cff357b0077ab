#include "output/file_copy.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "input/files.h"
#include "output/file_replacement.h"

namespace tervano {

namespace {

constexpr std::size_t COPY_CHUNK = 1 << 20;

// The source's bytes into the replacement begun; false when a read failed.
bool Copy_bytes(int source, FileReplacement& file) {
  const std::unique_ptr<char[]> chunk(new char[COPY_CHUNK]);
  for (;;) {
    const ssize_t got = read(source, chunk.get(), COPY_CHUNK);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    // After a failed write (or none begun) the rest is still read: a read
    // failure tells, as when the whole file was read before it was written.
    (void)file.Write({chunk.get(), static_cast<std::size_t>(got)});
  }
}

}  // namespace

CopyEnd Replace_file_with_copy(const std::string& name, const std::string& source,
                               std::string& failure) {
  const int fd = Open_regular_file(source);
  if (fd < 0) return CopyEnd::source_unreadable;
  FileReplacement file(name);
  const bool begun = file.Begin();
  const bool read = Copy_bytes(fd, file);
  (void)close(fd);
  if (!read) return CopyEnd::source_unreadable;
  if (begun && file.Commit()) return CopyEnd::copied;
  failure = file.Failure();
  return CopyEnd::not_written;
}

}  // namespace tervano
