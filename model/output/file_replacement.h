// The one way a program writes a file: the bytes go to a new file beside
// it, reach the disk, and the new file is renamed over the name. A kill, a
// full disk or any failure leaves the old file whole and no new file
// behind; a symbolic link, a FIFO or a device at the name is replaced by
// the file, never written through or waited on.
#pragma once

#include <string>
#include <string_view>

namespace tervano {

class FileReplacement {
 public:
  explicit FileReplacement(std::string name);
  // Without Commit the file is given up: the new file goes, the old stays.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the new file (an unpredictable name in the name's directory,
  // made only if no file has it, with the mode of the regular file it
  // replaces or of any new file); false on failure.
  bool Begin();
  // Writes all of the bytes; false once any write has failed (nothing more
  // is written then).
  bool Write(std::string_view bytes);
  // For a writer of its own (GDAL): the new file is closed here and written
  // by name (Temporary_name) until Commit.
  void Hand_over();
  // Syncs and closes the new file and renames it over the name; false
  // when any step since Begin failed, and the old file then stays.
  bool Commit();

  const std::string& Name() const { return name_; }
  const std::string& Temporary_name() const { return temporary_; }
  // The first failure: "cannot write <name>: <the system's reason>".
  std::string Failure() const;
  int Error() const { return error_; }

 private:
  bool Fail(int error);
  void Give_up();

  std::string name_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;
  bool begun_ = false;
};

// The whole file in one replacement; empty when it reached the disk, else
// the failure ("cannot write <name>: <reason>").
std::string Replace_file_with(const std::string& name, std::string_view bytes);

// The same for a tool: throws std::runtime_error with the failure.
void Replace_file(const std::string& name, std::string_view bytes);

// Brings the renames in a directory to the disk. Not every file system
// syncs a directory; the files are whole either way.
void Sync_directory(const std::string& directory);

}  // namespace tervano
