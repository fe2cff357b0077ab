#include "input/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace tervano {

namespace {

bool Write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// A new file beside the one it replaces (a rename stays within one file
// system), with a name no other file has.
int Create_beside(const std::string& name, std::string& temporary) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = name + ".new" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The file a replacement goes to: the standing file, or the file it links
// to (a link stays a link). Empty when the name holds something that
// cannot be replaced by a file (a device, a directory).
std::string Replacement_target(const std::string& name) {
  struct stat old {};
  if (stat(name.c_str(), &old) != 0) return errno == ENOENT ? name : std::string();
  if (!S_ISREG(old.st_mode)) return {};
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(name, error);
  return error ? std::string() : target.string();
}

// The replacement keeps the permissions the old file had; a new file gets
// those of any new file (the umask applied).
bool Keep_permissions(int fd, const std::string& name) {
  struct stat old {};
  if (stat(name.c_str(), &old) != 0) return errno == ENOENT;
  return fchmod(fd, old.st_mode & 07777) == 0;
}

// The rename itself reaches the disk with its directory. Not every file
// system syncs a directory; the file is whole either way.
void Sync_directory_of(const std::string& name) {
  std::filesystem::path directory = std::filesystem::path(name).parent_path();
  if (directory.empty()) directory = ".";
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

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
  if (Exists_as_other_than_file(name)) return -1;
  // O_NONBLOCK: should a FIFO take the name in the meantime, the open does
  // not wait for a reader; fstat then turns it down.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool Exists_as_other_than_file(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool Replace_file(const std::string& name, const std::string& bytes) {
  const std::string target = Replacement_target(name);
  if (target.empty()) return false;
  std::string temporary;
  const int fd = Create_beside(target, temporary);
  if (fd < 0) return false;
  bool whole = Write_all(fd, bytes) && Keep_permissions(fd, target) && fsync(fd) == 0;
  whole = close(fd) == 0 && whole;
  if (whole && std::rename(temporary.c_str(), target.c_str()) == 0) {
    Sync_directory_of(target);
    return true;
  }
  unlink(temporary.c_str());
  return false;
}

}  // namespace tervano
