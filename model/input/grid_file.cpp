#include "input/grid_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "input/files.h"

namespace tervano {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr int HEADER_LINES = 6;
// The bytes looked at in one read while searching for a line break.
constexpr std::size_t SEARCH_BYTES = 4096;

// White space as Next_token knows it (the C locale's isspace).
bool Is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The offset right after the first '\n' at or after `from` and before
// `end`; -1 when there is none (or the file cannot be read).
long long After_newline(const GridFile& file, long long from, long long end) {
  char bytes[SEARCH_BYTES];
  while (from < end) {
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<long long>(end - from, static_cast<long long>(SEARCH_BYTES)));
    const long long got = file.Read_at(from, bytes, wanted);
    if (got <= 0) return -1;
    const char* newline = std::find(bytes, bytes + got, '\n');
    if (newline != bytes + got) return from + (newline - bytes) + 1;
    from += got;
  }
  return -1;
}

}  // namespace

GridFile::~GridFile() {
  if (fd_ >= 0) close(fd_);
}

bool GridFile::Open(const std::string& path) {
  if (fd_ >= 0) close(fd_);
  size_ = 0;
  bytes_read_ = 0;
  fd_ = Open_regular_file(path);
  if (fd_ < 0) return false;
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = info.st_size;
  return true;
}

long long GridFile::Read_at(long long offset, char* into, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd_, into + done, count - done, offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes_read_ += static_cast<long long>(done);
  return static_cast<long long>(done);
}

std::optional<ByteRange> Grid_body(const GridFile& file, bool header_lines) {
  long long begin = 0;
  char start[UTF8_BYTE_ORDER_MARK.size()];
  const long long got = file.Read_at(0, start, sizeof start);
  if (got < 0) return std::nullopt;
  if (std::string_view(start, static_cast<std::size_t>(got)) == UTF8_BYTE_ORDER_MARK) begin = got;
  for (int line = 0; header_lines && line < HEADER_LINES; ++line) {
    begin = After_newline(file, begin, file.size());
    if (begin < 0) return std::nullopt;
  }
  return ByteRange{begin, file.size()};
}

long long Line_start_from(const GridFile& file, ByteRange body, long long at) {
  if (at <= body.begin) return body.begin;
  if (at >= body.end) return body.end;
  // `at` itself is a line start when the byte before it ends a line.
  const long long start = After_newline(file, at - 1, body.end);
  return start < 0 ? body.end : start;
}

ByteRange Share_of(const GridFile& file, ByteRange body, int part, int parts) {
  const auto cut = [&](int p) {
    return Line_start_from(file, body, body.begin + body.Size() * p / parts);
  };
  return {cut(part), cut(part + 1)};
}

ChunkReader::ChunkReader(const GridFile& file, ByteRange range, std::size_t chunk_bytes)
    : file_(file),
      range_(range),
      chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)),
      next_read_(range.begin),
      chunk_offset_(range.begin) {}

bool ChunkReader::Next(std::string_view& chunk) {
  // The bytes held back after the last chunk begin the next one.
  buffer_.erase(0, chunk_end_);
  chunk_offset_ += static_cast<long long>(chunk_end_);
  chunk_end_ = 0;
  while (!failed_) {
    const long long left = range_.end - next_read_;
    if (left <= 0) break;
    const std::size_t held = buffer_.size();
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(chunk_bytes_)));
    buffer_.resize(held + wanted);
    const long long got = file_.Read_at(next_read_, buffer_.data() + held, wanted);
    if (got <= 0) {
      // A file that shrank since it was opened ends the range early.
      buffer_.resize(held);
      failed_ = true;
      break;
    }
    buffer_.resize(held + static_cast<std::size_t>(got));
    next_read_ += got;
    if (next_read_ >= range_.end) break;
    // Up to the last white space: a value cut by the chunk's end waits for
    // the rest of it. A chunk without white space grows.
    const auto last_space = std::find_if(buffer_.rbegin(), buffer_.rend() - held, Is_space);
    if (last_space != buffer_.rend() - held) {
      chunk_end_ = static_cast<std::size_t>(buffer_.rend() - last_space);
      chunk = std::string_view(buffer_.data(), chunk_end_);
      return true;
    }
  }
  chunk_end_ = buffer_.size();
  chunk = std::string_view(buffer_.data(), chunk_end_);
  return chunk_end_ > 0;
}

}  // namespace tervano
