// Guards of the run directory, taken before a run writes anything there:
// the input names that the run's own files would overwrite, and the lock
// that keeps a second run out of a directory in use.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tervano {

// True when a file of this name (without a directory part) has the form of
// one that a run writes or removes: "log.fil", "cov_all.N", "age.N", "prob1_N.N",
// "infl_N.N", "demand.N", "sc1grN.fil" (N a decimal number without leading
// zeros).
bool Written_by_the_run(std::string_view file_name);

// True when the name, with or without a directory part (a name without one
// is in the current directory), names a file in the output folder ("": the
// current directory) that the run writes or removes.
bool Would_be_overwritten_by_the_run(const std::string& name,
                                     const std::string& output_folder = ".");

// True when both names are the same file (the same inode on the same
// device), however they are spelt ("./main.1", a link, a hard link).
bool Same_file(const std::string& a, const std::string& b);

// What the file of this name (without a directory part) is in a study
// area when it is one of its inputs: "main parameters" for "main.1", "the
// initial land-cover map" for "cov_all.0", ...; "" for any other name.
std::string Study_area_input_kind(std::string_view file_name);

// The input of the study area in `directory` that the file `output` is
// (its name there, such as "main.1"), "" when it is none: a tool that
// wrote `output` would replace it.
std::string Study_area_input_at(const std::string& output, const std::string& directory = ".");

// Why a tool may not write `output`: it is an input of the study area in
// `directory` other than of the kinds the tool is there to write (the
// regression files of the calibration, say). "" when it may.
std::string Study_area_input_refusal(const std::string& output, const std::string& directory = ".",
                                     std::initializer_list<std::string_view> kinds_written = {});

// An advisory lock on a folder, held from Take to the end of
// the object's life (or of the process). The lock is the directory's own
// (flock on the directory), so no lock file is made or left behind.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // False when another run holds the lock of the folder ("": the current
  // directory). A folder that cannot be locked at all (unreadable, or on a
  // file system without locks) is used unlocked, as before there was a lock.
  bool Take(const std::string& folder = ".");

 private:
  int fd_ = -1;
};

}  // namespace tervano
