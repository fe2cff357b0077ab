// Text grids in the layout of the run's maps: an optional six-line header,
// then one value per cell, each followed by a newline and a blank. The map
// writer of a run and the tools write through it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/file_replacement.h"

namespace tervano {

// What the six header lines say.
struct GridPlacement {
  long long ncols = 0;
  long long nrows = 0;
  double xll = 0;  // lower-left corner
  double yll = 0;
  double cellsize = 0;  // side length of a cell
};

// "ncols    %d", "nrows    %d", "xllcorner  %f", "yllcorner  %f",
// "cellsize   %f", "NODATA_value   -9999", each on a line of its own.
std::string Format_grid_header(const GridPlacement& placement);

// The text of some cells formatted apart from the file, as GridWriter
// formats them, so that several threads can format a map's bands at once;
// the bands then go into the file in order (GridWriter::Put_band).
class GridText {
 public:
  // Empties the text and keeps its room for the next band.
  void Clear() { used_ = 0; }
  void Put_int(int value);                               // "%d\n "
  void Put_real(int width, int precision, float value);  // "%*.*f\n "
  std::string_view text() const { return {room_.data(), used_}; }
  bool failed() const { return failed_; }

 private:
  char* Room_for(std::size_t length);

  std::string room_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// A grid file being written, in large writes of a chunk of its own, as a
// replacement of the file (file_replacement.h). After the first failure
// nothing more is written and Close reports it.
class GridWriter {
 public:
  GridWriter();
  ~GridWriter();
  GridWriter(const GridWriter&) = delete;
  GridWriter& operator=(const GridWriter&) = delete;

  // Begins the file's replacement; false when it cannot be begun.
  bool Open(const std::string& file_name);
  void Put_text(std::string_view text);
  void Put_int(int value);                               // "%d\n "
  void Put_real(int width, int precision, float value);  // "%*.*f\n "
  // The shortest text that reads back as the same float ("0.1", "-9999",
  // "1e-07"), then "\n ".
  void Put_exact_real(float value);
  // A band's text; a band whose formatting failed fails the file.
  void Put_band(const GridText& band);
  // What a failed band does, for a band formatted where it is not at hand
  // (in another process).
  void Put_failed_band() { failed_ = true; }
  // Puts the file in place; false when anything could not be written
  // completely, and the old file then stays.
  bool Close();
  // The system's error (errno) of a failed Open or Close.
  int Error() const;

 private:
  void Make_room(std::size_t length);
  void Flush();

  std::unique_ptr<FileReplacement> file_;
  bool failed_ = false;
  int error_ = 0;  // of the file given up on by Close
  std::unique_ptr<char[]> chunk_;
  std::size_t used_ = 0;
};

// Whole grids, with the header when a placement is given; false when the
// file cannot be written completely, and then, when failure is given, the
// reason ("cannot write <name>: <the system's reason>"). Integers as the
// land-cover and age maps, reals as "%<width>.<precision>f" (the
// probability maps: 11, 6).
bool Write_text_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                     const std::vector<int>& values, std::string* failure = nullptr);
bool Write_text_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                     const std::vector<float>& values, int width, int precision,
                     std::string* failure = nullptr);
// Reals that a run reads back to the bit (Put_exact_real).
bool Write_text_grid(const std::string& file_name, const std::optional<GridPlacement>& header,
                     const std::vector<float>& values, std::string* failure = nullptr);

}  // namespace tervano
