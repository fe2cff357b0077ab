// Guards of the run directory, taken before a run writes anything there:
// the input names that the run's own files would overwrite, and the lock
// that keeps a second run out of a directory in use.
#pragma once

#include <string>
#include <string_view>

namespace tervano {

// True when a file of this name (without a directory part) has the form of
// one that a run writes or removes: "log.fil", "cov_all.N", "age.N", "prob1_N.N",
// "infl_N.N", "demand.N", "sc1grN.fil" (N a decimal number without leading
// zeros).
bool Written_by_the_run(std::string_view file_name);

// True when the name, with or without a directory part, names a file in
// the current directory that the run writes or removes.
bool Would_be_overwritten_by_the_run(const std::string& name);

// An advisory lock on the current directory, held from Take to the end of
// the object's life (or of the process). The lock is the directory's own
// (flock on the directory), so no lock file is made or left behind.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // False when another process holds the lock of the current directory. A
  // directory that cannot be locked at all (unreadable, or on a file system
  // without locks) is used unlocked, as before there was a lock.
  bool Take();

 private:
  int fd_ = -1;
};

}  // namespace tervano
