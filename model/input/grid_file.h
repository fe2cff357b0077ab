// A grid file read by byte ranges instead of whole: the parts of a run each
// read only a share of its values. The bytes of the values (after a byte
// order mark and the six header lines) are cut into one share per part at
// line starts, so no value spans two shares; a share is read in chunks that
// end after white space, so no value spans two chunks either.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tervano {

// Bytes [begin, end) of a file.
struct ByteRange {
  long long begin = 0;
  long long end = 0;
  long long Size() const { return end - begin; }
};

// A regular file open for reading at any offset; closed with the object.
class GridFile {
 public:
  GridFile() = default;
  ~GridFile();
  GridFile(const GridFile&) = delete;
  GridFile& operator=(const GridFile&) = delete;

  // False when the file is missing, unreadable or not a regular file.
  bool Open(const std::string& path);
  long long size() const { return size_; }
  // Reads up to `count` bytes at `offset` into `into`; the bytes read, or -1
  // on a read error. Fewer only at the end of the file.
  long long Read_at(long long offset, char* into, std::size_t count) const;
  // The bytes read so far, for the measurements.
  long long bytes_read() const { return bytes_read_; }

 private:
  int fd_ = -1;
  long long size_ = 0;
  mutable long long bytes_read_ = 0;
};

// Where the values begin: after a UTF-8 byte order mark, and after six
// lines when header_lines is true; nothing when the file has fewer than six
// lines (or cannot be read). The body runs to the end of the file.
std::optional<ByteRange> Grid_body(const GridFile& file, bool header_lines);

// The first line start at or after `at` within the body (the body's begin
// is one), or the body's end when none follows.
long long Line_start_from(const GridFile& file, ByteRange body, long long at);

// Part p's share of the body of P parts: from the line start at or after
// begin + p * S / P to the one at or after begin + (p + 1) * S / P, with S
// the body's size. The shares cover the body, in part order, without gaps.
ByteRange Share_of(const GridFile& file, ByteRange body, int part, int parts);

// The bytes of a range in chunks of about `chunk_bytes`, each ending right
// after a white space byte (or at the range's end), so that every value of
// the range lies whole in one chunk.
class ChunkReader {
 public:
  ChunkReader(const GridFile& file, ByteRange range, std::size_t chunk_bytes = 1 << 20);

  // The next chunk, valid until the next call; false at the range's end or
  // on a read error (failed()).
  bool Next(std::string_view& chunk);
  // The file offset of the last chunk's first byte.
  long long chunk_offset() const { return chunk_offset_; }
  bool failed() const { return failed_; }

 private:
  const GridFile& file_;
  ByteRange range_;
  std::size_t chunk_bytes_;
  long long next_read_;        // the next byte to read from the file
  std::string buffer_;         // the last chunk, then the bytes held back after it
  std::size_t chunk_end_ = 0;  // the last chunk's size within buffer_
  long long chunk_offset_ = 0;
  bool failed_ = false;
};

}  // namespace tervano
