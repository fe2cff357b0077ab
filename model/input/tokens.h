// The one strict reader of whitespace-separated values that serves every
// input file. A missing or malformed value ends the run by the fatal-error
// convention with a message that names the file and the value's position.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/thread_pool.h"
#include "run/run_context.h"
#include "state/state.h"

namespace tervano {

class SharedGridFile;

class TokenReader {
 public:
  // A reader of files in the folder ("": the current directory) whose
  // faults end the run with a message in the log.
  TokenReader(RunLog& log, std::string folder);
  ~TokenReader();

  // Reads the whole file of this name in the folder; false when it cannot
  // be opened or read. Messages name the file by this name.
  bool Open(const std::string& file_name);
  // Opens a grid file that the parts of a run read together, each only its
  // held rows (shared_grid_file.h), this part from value first_wanted on:
  // no value is read yet, and Read_held_rows takes the place of
  // Read_values. Collective. False when it cannot be opened or read.
  bool Open_shared(const std::string& file_name, bool header_lines, long long first_wanted,
                   CellParts& parts, HelperThreads& helpers, int threads);
  // The shared grid file opened last, or null after Open.
  const SharedGridFile* shared() const { return shared_.get(); }

  // Passes the six header lines by counting newline characters; a file
  // whose header ends early ends the run.
  void Skip_header();

  // One value: "%d", "%f" (like strtof) and "%lf" (like strtod).
  int Read_int();
  float Read_real();
  double Read_double();

  // The next rows x columns values into the grid's first rows and columns,
  // the same values and the same first fault as that many calls of
  // Read_int or Read_real, parsed on up to `threads` threads.
  void Read_values(IntGrid& grid, int rows, int columns, HelperThreads& helpers, int threads);
  void Read_values(RealGrid& grid, int rows, int columns, HelperThreads& helpers, int threads);

  // Of a shared grid file, the values of the held rows into the grid's
  // first rows: one process's values, and on every part the fault one
  // process would meet first (collective: the parts agree on it).
  void Read_held_rows(IntGrid& grid, HeldRows held, int columns, CellParts& parts,
                      HelperThreads& helpers, int threads);
  void Read_held_rows(RealGrid& grid, HeldRows held, int columns, CellParts& parts,
                      HelperThreads& helpers, int threads);

  // Parsers of one whole token, shared with the tests; false when the
  // token is not a number of that kind or overflows it.
  static bool Parse_int(std::string_view token, int& value);
  static bool Parse_real(std::string_view token, float& value);
  static bool Parse_double(std::string_view token, double& value);

  const std::string& file_name() const { return file_name_; }
  RunLog& log() const { return *log_; }
  // The whole text of the file.
  std::string_view text() const { return text_; }
  // Number of values read so far (header lines not counted).
  long values_read() const { return values_read_; }

 private:
  // The next token (a view into the file's text), or false at the end of
  // the file (missing value).
  bool Next_token(std::string_view& token);
  template <class Value, class Parse>
  void Read_values_parsed(Grid<Value>& grid, int rows, int columns, HelperThreads& helpers,
                          int threads, const Parse& parse, bool integer);
  template <class Value>
  void Read_held_parsed(Grid<Value>& grid, HeldRows held, int columns, CellParts& parts,
                        HelperThreads& helpers, int threads, bool integer);
  [[noreturn]] void Fail_missing();
  [[noreturn]] void Fail_malformed(std::string_view token, bool integer);
  // The messages of a missing or malformed value at index `index`.
  std::string Missing_message(long index) const;
  std::string Malformed_message(long index, std::string_view token, bool integer) const;

  RunLog* log_;
  std::string folder_;
  std::string file_name_;
  std::string text_;
  std::size_t pos_ = 0;
  long values_read_ = 0;
  std::unique_ptr<SharedGridFile> shared_;
};

// The next white-space separated token of text from pos on (white space as
// the C locale's isspace knows it); false at the end of the text. pos ends
// right after the token.
bool Next_token(std::string_view text, std::size_t& pos, std::string_view& token);

// A cover type number that decides where a block or line of values goes;
// a number that main.1 does not list ends the run.
int Read_listed_cover_type(const ModelState& state, TokenReader& reader);

// The whole content of the file at `path`; false when it cannot be opened
// or read. Throws MemoryShortage (state/memory.h) when memory cannot hold
// it, naming the file by file_name (by its path when that is empty).
bool Read_whole_file(const std::string& path, std::string& bytes,
                     const std::string& file_name = "");

// Grid bodies in row-major order over the used extent, parsed on the
// run's threads when the grid is large.
void Read_grid(ModelState& state, TokenReader& reader, IntGrid& grid);
void Read_grid(ModelState& state, TokenReader& reader, RealGrid& grid);

// Opens a grid file and passes its header when output_switch > 0. A grid
// whose header or length disagrees with main.1 is read all the same and
// reported as a warning: in the first year, when the run reads the file
// first, or every year for a file of the year (yearly_source, the name of
// the file whose copy is read).
bool Open_grid_file(RunContext& run, TokenReader& reader, const std::string& file_name,
                    const std::string& yearly_source = "");

}  // namespace tervano
