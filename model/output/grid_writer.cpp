#include "output/grid_writer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace tervano {

namespace {

constexpr std::size_t CHUNK = 1 << 16;

// Room for an int with its newline and blank.
constexpr std::size_t INT_ROOM = 16;
// A float in fixed notation with the small widths and precisions of the
// maps takes at most 50 characters; wider formats take a detour.
constexpr std::size_t REAL_ROOM = 64;

char* Format_int(char* at, int value) {
  char* end = std::to_chars(at, at + INT_ROOM, value).ptr;
  *end++ = '\n';
  *end++ = ' ';
  return end;
}

// "%*.*f\n " into at (room REAL_ROOM): its length, negative on a failure;
// REAL_ROOM or more when the text did not fit.
int Format_real(char* at, int width, int precision, float value) {
  return std::snprintf(at, REAL_ROOM, "%*.*f\n ", width, precision, value);
}

// The same at any length.
std::string Format_wide_real(int length, int width, int precision, float value) {
  std::string text(length + 1, '\0');
  (void)std::snprintf(text.data(), text.size(), "%*.*f\n ", width, precision, value);
  text.pop_back();
  return text;
}

}  // namespace

char* GridText::Room_for(std::size_t length) {
  if (room_.size() - used_ < length) room_.resize(std::max(2 * room_.size(), used_ + length));
  return room_.data() + used_;
}

void GridText::Put_int(int value) {
  char* at = Room_for(INT_ROOM);
  used_ += Format_int(at, value) - at;
}

void GridText::Put_real(int width, int precision, float value) {
  const int length = Format_real(Room_for(REAL_ROOM), width, precision, value);
  if (length < 0) {
    failed_ = true;
  } else if (static_cast<std::size_t>(length) < REAL_ROOM) {
    used_ += static_cast<std::size_t>(length);
  } else {  // a wide format: formatted once more at its full length
    const std::string wide = Format_wide_real(length, width, precision, value);
    std::memcpy(Room_for(wide.size()), wide.data(), wide.size());
    used_ += wide.size();
  }
}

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

// A writer dropped before Close is a map given up on: the old file stays.
GridWriter::~GridWriter() = default;

bool GridWriter::Open(const std::string& file_name) {
  file_ = std::make_unique<FileReplacement>(file_name);
  failed_ = !file_->Begin();
  error_ = 0;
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
  Make_room(INT_ROOM);
  used_ = Format_int(chunk_.get() + used_, value) - chunk_.get();
}

void GridWriter::Put_real(int width, int precision, float value) {
  Make_room(REAL_ROOM);
  const int length = Format_real(chunk_.get() + used_, width, precision, value);
  if (length < 0) {
    failed_ = true;
  } else if (static_cast<std::size_t>(length) < REAL_ROOM) {
    used_ += length;
  } else {  // a wide format: formatted once more at its full length
    Put_text(Format_wide_real(length, width, precision, value));
  }
}

void GridWriter::Put_band(const GridText& band) {
  if (band.failed()) failed_ = true;
  Put_text(band.text());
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
  if (!failed_ && !file_->Commit()) failed_ = true;
  if (failed_) error_ = file_->Error() != 0 ? file_->Error() : EIO;
  file_.reset();  // a file not committed goes with its replacement
  return !failed_;
}

int GridWriter::Error() const {
  if (file_ != nullptr && file_->Error() != 0) return file_->Error();
  return error_;
}

void GridWriter::Make_room(std::size_t length) {
  if (CHUNK - used_ < length) Flush();
}

void GridWriter::Flush() {
  if (!failed_ && file_ != nullptr && !file_->Write({chunk_.get(), used_})) failed_ = true;
  used_ = 0;
}

namespace {

// A whole grid through a writer, each value put by put; the failure told
// when asked for.
template <class Value, class Put>
bool Write_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                const std::vector<Value>& values, Put put, std::string* failure) {
  GridWriter writer;
  if (writer.Open(file_name)) {
    if (header) writer.Put_text(Format_grid_header(*header));
    for (const Value value : values) put(writer, value);
    if (writer.Close()) return true;
  }
  if (failure != nullptr)
    *failure = "cannot write " + file_name + ": " + std::strerror(writer.Error());
  return false;
}

}  // namespace

bool Write_text_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                     const std::vector<int>& values, std::string* failure) {
  return Write_grid(
      file_name, header, values, [](GridWriter& w, int v) { w.Put_int(v); }, failure);
}

bool Write_text_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                     const std::vector<float>& values, int width, int precision,
                     std::string* failure) {
  return Write_grid(
      file_name, header, values, [&](GridWriter& w, float v) { w.Put_real(width, precision, v); },
      failure);
}

bool Write_text_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                     const std::vector<float>& values, std::string* failure) {
  return Write_grid(
      file_name, header, values, [](GridWriter& w, float v) { w.Put_exact_real(v); }, failure);
}

}  // namespace tervano
