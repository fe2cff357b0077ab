/*
 * Replaces a file by filling a temporary one in the same directory and renaming it over the name.
 * The order of calls is Begin, then Write or Hand_over, then Commit. The first error is kept and
 * makes later writes and the commit fail, so checking Commit alone is enough. While begun_ is set
 * there is a temporary file to remove, and fd_ tells whether it is open here; Give_up clears both
 * and also runs from the destructor.
 */
#include "output/file_replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace tervano {

namespace {

std::string Directory_of(const std::string& name) {
  // "a.csv" gives ".", "/a.csv" gives "/" and "out/a.csv" gives "out".
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// A hidden name beside the target that no one can guess in advance, so no
// other process can lay a link or a FIFO there first.
std::string Temporary_beside(const std::string& name) {
  unsigned char noise[8] = {};
  std::size_t got = 0;
  while (got < sizeof noise) {
    const ssize_t n = getrandom(noise + got, sizeof noise - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  char text[2 * sizeof noise + 1] = {};
  for (std::size_t i = 0; i < sizeof noise; ++i)
    (void)std::snprintf(text + 2 * i, 3, "%02x", noise[i]);
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  // "out/a.csv" becomes "out/.a.csv.", 16 hexadecimal digits and ".tmp". Staying in the directory
  // keeps the rename within one file system.
  return name.substr(0, base) + "." + name.substr(base) + "." + text + ".tmp";
}

}  // namespace

FileReplacement::FileReplacement(std::string name) : name_(std::move(name)) {}

FileReplacement::~FileReplacement() { Give_up(); }

bool FileReplacement::Fail(int error) {
  // EIO stands in for a missing code, because an error_ of 0 means success.
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

bool FileReplacement::Begin() {
  Give_up();
  error_ = 0;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = Temporary_beside(name_);
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try with a new one.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temporary_.clear();
    return Fail(errno);
  }
  // Set before the permissions are copied, so that a failure there still gets the new file
  // removed.
  begun_ = true;
  // A regular file keeps its permissions; anything else at the name (a
  // link, say) gives way to a new file with the default ones.
  struct stat old {};
  if (lstat(name_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      fchmod(fd_, old.st_mode & 07777) != 0)
    return Fail(errno);
  return true;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (error_ != 0) return false;
  if (fd_ < 0) return Fail(EBADF);
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(written < 0 ? errno : ENOSPC);
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void FileReplacement::Hand_over() {
  if (fd_ < 0) return;
  if (close(fd_) != 0) (void)Fail(errno);
  // Cleared even when close failed, so the number is not closed a second time.
  fd_ = -1;
}

bool FileReplacement::Commit() {
  if (!begun_) return Fail(EBADF);
  if (fd_ < 0 && error_ == 0) {  // written by another writer: opened again to sync
    fd_ = open(temporary_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) (void)Fail(errno);
  }
  // The sync must come before the rename, or a crash could leave the name on a file whose data
  // never reached the disk.
  if (error_ == 0 && fsync(fd_) != 0) (void)Fail(errno);
  if (fd_ >= 0 && close(fd_) != 0) (void)Fail(errno);
  fd_ = -1;
  if (error_ == 0 && std::rename(temporary_.c_str(), name_.c_str()) != 0) (void)Fail(errno);
  if (error_ != 0) {
    Give_up();
    return false;
  }
  // The temporary name is gone after the rename, so Give_up must find nothing to unlink.
  begun_ = false;
  temporary_.clear();
  Sync_directory(Directory_of(name_));
  return true;
}

std::string FileReplacement::Failure() const {
  if (error_ == 0) return {};
  return "cannot write " + name_ + ": " + std::strerror(error_);
}

void FileReplacement::Give_up() {
  if (fd_ >= 0) (void)close(fd_);
  fd_ = -1;
  if (begun_) (void)unlink(temporary_.c_str());
  // error_ is kept, so Failure can still give the reason afterwards.
  begun_ = false;
}

void Sync_directory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  (void)close(fd);
}

std::string Replace_file_with(const std::string& name, std::string_view bytes) {
  FileReplacement file(name);
  if (file.Begin() && file.Write(bytes) && file.Commit()) return {};
  return file.Failure();
}

void Replace_file(const std::string& name, std::string_view bytes) {
  const std::string failure = Replace_file_with(name, bytes);
  if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace tervano
