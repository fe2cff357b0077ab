#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "output/output.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

namespace {

// The kinds of map differ in the message that ends a failed run.
enum class MapKind { cover, probability, age, influence };

[[noreturn]] void Fail(MapKind kind, const char* name) {
  switch (kind) {
    case MapKind::age:
      Fatal("\n not able to write file %s\n", name);
    case MapKind::influence:
      Fatal("\n not able to write file influence file \n");
    case MapKind::cover:
    case MapKind::probability:
      break;
  }
  Fatal("\n not able to write file \n");
}

// The map file being written. Values are formatted into a chunk of our own
// and reach the file in large writes: the writer runs at the end of every
// year.
class MapFile {
 public:
  MapFile(MapKind kind, const char* name) : kind_(kind), name_(name) {
    file_ = std::fopen(name, "w");
    if (file_ == nullptr) Fail(kind_, name_);
    if (state.output_switch > 0) Write_header();
  }

  void Put_int(int value) {
    Make_room(16);
    end_ = std::to_chars(end_, chunk_ + sizeof chunk_, value).ptr;
    *end_++ = '\n';
    *end_++ = ' ';
  }

  void Put_text(const char* text) {
    const std::size_t length = std::strlen(text);
    Make_room(length);
    std::memcpy(end_, text, length);
    end_ += length;
  }

  // "%<width>.<precision>f\n "; a float in fixed notation with the small
  // widths and precisions of the maps takes at most 50 characters.
  void Put_real(int width, int precision, float value) {
    Make_room(64);
    end_ += std::snprintf(end_, 64, "%*.*f\n ", width, precision, value);
  }

  // A map that could not be written completely (a full disk, say) ends the
  // run like one that could not be opened.
  void Close() {
    Flush();
    const bool write_failed = std::ferror(file_) != 0;
    if (std::fclose(file_) != 0 || write_failed) Fail(kind_, name_);
  }

 private:
  void Write_header() {
    char line[128];
    std::snprintf(line, sizeof line, "ncols    %d\n", state.ncols);
    Put_text(line);
    std::snprintf(line, sizeof line, "nrows    %d\n", state.nrows);
    Put_text(line);
    std::snprintf(line, sizeof line, "xllcorner  %f\n", state.xll);
    Put_text(line);
    std::snprintf(line, sizeof line, "yllcorner  %f\n", state.yll);
    Put_text(line);
    std::snprintf(line, sizeof line, "cellsize   %f\n", state.gridsize);
    Put_text(line);
    Put_text("NODATA_value   -9999\n");
  }

  void Make_room(std::size_t length) {
    if (static_cast<std::size_t>(chunk_ + sizeof chunk_ - end_) < length) Flush();
  }

  void Flush() {
    const std::size_t length = end_ - chunk_;
    if (std::fwrite(chunk_, 1, length, file_) != length) Fail_and_close();
    end_ = chunk_;
  }

  [[noreturn]] void Fail_and_close() {
    std::fclose(file_);
    Fail(kind_, name_);
  }

  MapKind kind_;
  const char* name_;
  std::FILE* file_;
  static char chunk_[1 << 16];
  char* end_ = chunk_;
};

char MapFile::chunk_[1 << 16];

// Exactly one value per cell: the allocated cover code, or -9999 for a
// no-data cell and for a cell that holds no allocated type.
int Cover_value(int r, int c) {
  if (state.region_map[r][c] != NODATA) {
    for (int k = 0; k < state.n_cover; ++k) {
      const int code = state.cover_codes[k];
      if (state.alloc_map[code][r][c] == 1) return code;
    }
  }
  return NODATA;
}

void Write_cover_map() {
  char name[32];
  std::snprintf(name, sizeof name, "cov_all.%d", state.year);
  MapFile map(MapKind::cover, name);
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) map.Put_int(Cover_value(r, c));
  map.Close();
}

void Write_real_map(MapKind kind, const char* name, const RealGrid& grid, int width,
                    int precision) {
  MapFile map(kind, name);
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) map.Put_real(width, precision, grid[r][c]);
  map.Close();
}

void Write_probability_maps() {
  for (int k = 0; k < state.n_cover; ++k) {
    const int code = state.cover_codes[k];
    char name[32];
    std::snprintf(name, sizeof name, "prob1_%d.%d", code, state.year);
    Write_real_map(MapKind::probability, name, state.prob_map[code], 11, 6);
  }
}

void Write_age_map() {
  char name[32];
  std::snprintf(name, sizeof name, "age.%d", state.year);
  MapFile map(MapKind::age, name);
  for (int r = 0; r < state.nrows; ++r)
    for (int c = 0; c < state.ncols; ++c) map.Put_int(state.age_map[r][c]);
  map.Close();
}

// The neighbourhood grid of position k; the file carries the cover code and
// the index of the map it was computed from.
void Write_influence_maps() {
  for (int k = 0; k < state.n_cover; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "infl_%d.%d", state.cover_codes[k], state.year - 1);
    Write_real_map(MapKind::influence, name, state.grids[Neighbourhood_slot(k)], 6, 2);
  }
}

}  // namespace

void Write_maps() {
  Console("\r  ...writing files");
  if (state.prob_only == 0) Write_cover_map();
  if (state.prob_only == 1) Write_probability_maps();
  Write_age_map();
  if (state.neigh_switch > 1) Write_influence_maps();
}

}  // namespace tervano
