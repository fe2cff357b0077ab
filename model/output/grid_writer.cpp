#include "output/grid_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tervano {

namespace {

constexpr std::size_t CHUNK = 1 << 16;

}  // namespace

std::string Format_grid_header(const GridPlacement& placement) {
  char text[512];
  (void)std::snprintf(text, sizeof text,
                      "ncols    %lld\nnrows    %lld\nxllcorner  %f\nyllcorner  %f\ncellsize   %f\n"
                      "NODATA_value   -9999\n",
                      placement.ncols, placement.nrows, placement.xll, placement.yll,
                      placement.cellsize);
  return text;
}

GridWriter::GridWriter() : chunk_(new char[CHUNK]) {}

// A writer dropped before Close is a map given up on: its close's result
// would change nothing.
GridWriter::~GridWriter() {
  if (file_ != nullptr) (void)std::fclose(file_);
}

bool GridWriter::Open(const std::string& file_name) {
  if (file_ != nullptr) (void)std::fclose(file_);
  file_ = std::fopen(file_name.c_str(), "w");
  failed_ = file_ == nullptr;
  used_ = 0;
  return !failed_;
}

void GridWriter::Put_text(std::string_view text) {
  // A text longer than the chunk goes in pieces.
  while (!text.empty()) {
    Make_room(1);
    const std::size_t length = std::min(text.size(), CHUNK - used_);
    std::memcpy(chunk_.get() + used_, text.data(), length);
    used_ += length;
    text.remove_prefix(length);
  }
}

void GridWriter::Put_int(int value) {
  Make_room(16);
  char* end = std::to_chars(chunk_.get() + used_, chunk_.get() + CHUNK, value).ptr;
  *end++ = '\n';
  *end++ = ' ';
  used_ = end - chunk_.get();
}

// A float in fixed notation with the small widths and precisions of the
// maps takes at most 50 characters; wider formats take a detour.
void GridWriter::Put_real(int width, int precision, float value) {
  constexpr std::size_t room = 64;
  Make_room(room);
  const int length = std::snprintf(chunk_.get() + used_, room, "%*.*f\n ", width, precision, value);
  if (length < 0) {
    failed_ = true;
  } else if (static_cast<std::size_t>(length) < room) {
    used_ += length;
  } else {  // a wide format: formatted once more at its full length
    std::string text(length + 1, '\0');
    (void)std::snprintf(text.data(), text.size(), "%*.*f\n ", width, precision, value);
    text.pop_back();
    Put_text(text);
  }
}

void GridWriter::Put_exact_real(float value) {
  Make_room(32);
  char* end = std::to_chars(chunk_.get() + used_, chunk_.get() + CHUNK, value).ptr;
  *end++ = '\n';
  *end++ = ' ';
  used_ = end - chunk_.get();
}

bool GridWriter::Close() {
  if (file_ == nullptr) return false;
  Flush();
  const bool write_failed = std::ferror(file_) != 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return closed && !write_failed && !failed_;
}

void GridWriter::Make_room(std::size_t length) {
  if (CHUNK - used_ < length) Flush();
}

void GridWriter::Flush() {
  if (!failed_ && file_ != nullptr && std::fwrite(chunk_.get(), 1, used_, file_) != used_)
    failed_ = true;
  used_ = 0;
}

bool Write_text_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                     const std::vector<int>& values) {
  GridWriter writer;
  if (!writer.Open(file_name)) return false;
  if (header) writer.Put_text(Format_grid_header(*header));
  for (const int value : values) writer.Put_int(value);
  return writer.Close();
}

bool Write_text_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                     const std::vector<float>& values, int width, int precision) {
  GridWriter writer;
  if (!writer.Open(file_name)) return false;
  if (header) writer.Put_text(Format_grid_header(*header));
  for (const float value : values) writer.Put_real(width, precision, value);
  return writer.Close();
}

bool Write_text_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                     const std::vector<float>& values) {
  GridWriter writer;
  if (!writer.Open(file_name)) return false;
  if (header) writer.Put_text(Format_grid_header(*header));
  for (const float value : values) writer.Put_exact_real(value);
  return writer.Close();
}

}  // namespace tervano
