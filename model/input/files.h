// Opening the run's files without surprises: an input is read only when it
// is a regular file, and the log is written only into a regular file of
// its own. The files a run replaces are written by output/file_replacement.h.
#pragma once

#include <string>

namespace tervano {

// Opens a regular file for reading and returns its descriptor, or -1 when
// the file is missing, unreadable or not a regular file. A FIFO or a device
// never blocks the open and never counts as a file.
int Open_regular_file(const std::string& name);

// Opens a file for writing, discarding its content, and returns its
// descriptor; a missing file is made. -1 when it cannot be opened, is a
// symbolic link or holds something other than a regular file (a FIFO, a
// device, a directory): such a name is never written through, so nothing
// outside changes, blocks or acts.
int Open_regular_file_for_writing(const std::string& name);

}  // namespace tervano
