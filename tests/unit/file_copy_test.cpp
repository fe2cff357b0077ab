// A file replaced by a copy of another, a chunk at a time: the bytes whole,
// or the old file as it was and nothing left beside it.
#include "output/file_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

class FileCopyTest : public TempDirTest {
 protected:
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Empty, small, a chunk's size and a file of several chunks with a piece
// of one: every byte where it was.
TEST_F(FileCopyTest, TheCopyHoldsEveryByteOfTheSource) {
  const std::size_t chunk = 1 << 20;
  for (const std::size_t size : {std::size_t{0}, std::size_t{7}, chunk, 3 * chunk + 12345}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
    Write_file("source", bytes);
    Write_file("copy", "old\n");
    std::string failure;
    EXPECT_EQ(Replace_file_with_copy("copy", "source", failure), CopyEnd::copied) << size;
    EXPECT_EQ(Read_file("copy"), bytes) << size;
    EXPECT_EQ(failure, "");
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"copy", "source"}));
}

TEST_F(FileCopyTest, ASourceThatIsNoFileLeavesTheOldOne) {
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  fs::create_directory("folder");
  Write_file("copy", "old\n");
  for (const char* source : {"missing", "fifo", "folder"}) {
    std::string failure;
    EXPECT_EQ(Replace_file_with_copy("copy", source, failure), CopyEnd::source_unreadable)
        << source;
    EXPECT_EQ(failure, "") << source;
  }
  EXPECT_EQ(Read_file("copy"), "old\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"copy", "fifo", "folder"}));
}

TEST_F(FileCopyTest, ACopyThatCannotBeWrittenSaysWhy) {
  Write_file("source", "1 2 3\n");
  fs::create_directory("copy");
  std::string failure;
  EXPECT_EQ(Replace_file_with_copy("copy", "source", failure), CopyEnd::not_written);
  EXPECT_EQ(failure, "cannot write copy: Is a directory");
  EXPECT_EQ(Replace_file_with_copy("missing/copy", "source", failure), CopyEnd::not_written);
  EXPECT_EQ(failure, "cannot write missing/copy: No such file or directory");
  EXPECT_EQ(Files(), (std::vector<std::string>{"copy", "source"}));
  EXPECT_TRUE(fs::is_empty("copy"));
}

}  // namespace
}  // namespace tervano::testing
