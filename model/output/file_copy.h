// A file replaced by a copy of another, read and written a chunk at a time
// so that a file of any size takes little memory: the copy reaches the disk
// whole, or the old file stays (file_replacement.h).
#pragma once

#include <string>

namespace tervano {

enum class CopyEnd {
  copied,
  source_unreadable,  // the source is missing, not a regular file, or a read failed
  not_written,        // the replacement failed
};

// Replaces the file `name` with the bytes of the regular file at `source`;
// on not_written, failure says why ("cannot write <name>: <the system's
// reason>").
CopyEnd Replace_file_with_copy(const std::string& name, const std::string& source,
                               std::string& failure);

}  // namespace tervano
