// Opening the run's files without surprises: an input is read only when it
// is a regular file, and a file the run replaces is replaced whole.
#pragma once

#include <string>

namespace tervano {

// Opens a regular file for reading and returns its descriptor, or -1 when
// the file is missing, unreadable or not a regular file. A FIFO or a device
// never blocks the open and never counts as a file.
int Open_regular_file(const std::string& name);

// Opens a file for writing, discarding its content, and returns its
// descriptor; a missing file is made. -1 when it cannot be opened or holds
// something other than a regular file (a FIFO, a device, a directory):
// such a file is never opened for writing, so nothing blocks or acts.
int Open_regular_file_for_writing(const std::string& name);

// True when the name exists and is not a regular file (a directory, a FIFO,
// a device); false for a regular file or a missing name.
bool Exists_as_other_than_file(const std::string& name);

// Replaces a file's content in one step: the bytes go to a new file in the
// same directory, reach the disk, and the new file is renamed over the old
// one, so that a kill or a full disk leaves the old file or the new one,
// never a piece. The new file keeps the old one's permissions; a symbolic
// link stays and its file is replaced. False when any step fails, or when
// the name holds something other than a regular file (a device, a
// directory); the old file is then untouched.
bool Replace_file(const std::string& name, const std::string& bytes);

}  // namespace tervano
