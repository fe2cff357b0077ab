#include "input/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tervano {

int Open_regular_file(const std::string& name) {
  // O_NONBLOCK: opening a FIFO without a writer would wait for one.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int Open_regular_file_for_writing(const std::string& name) {
  // O_NOFOLLOW: a link at the name is refused, so nothing outside is
  // written. O_NONBLOCK: a FIFO at the name does not wait for a reader;
  // fstat then turns it down, and only then is the file emptied.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace tervano
