/*
 * Writes the covariance matrices of converged equations as CSV, one line per matrix entry, and
 * reads such a file back. Writer and reader depend on one layout: a fixed header, then the entries
 * of an equation together, row by row, with the terms in the same order in rows and columns. The
 * reader parses line by line, gathers the entries of one equation and hands them to Finish when
 * another equation or the end of the file comes. Input that breaks the layout throws with the
 * file's name.
 */
#include "covariance_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "state/formatted.h"

namespace tervano::analysis {

namespace {

const char* Kind_name(Equation_kind kind) {
  return kind == Equation_kind::location ? "location" : "neighbourhood";
}

std::string Term_field(int column) { return column < 0 ? "constant" : std::to_string(column); }

// One line of the file; row and column are factor or type numbers, or -1 for the constant.
struct Entry {
  Equation_kind kind;
  int region, type, row, column;
  double value;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  throw std::runtime_error(file + ", line " + std::to_string(line) + ": " + what);
}

int Whole(const std::string& field, const std::string& file, int line, const char* what) {
  char* end = nullptr;
  // errno is cleared because strtol sets it only on failure; the test of end rejects trailing text
  // such as '3x'.
  errno = 0;
  const long value = std::strtol(field.c_str(), &end, 10);
  if (field.empty() || *end != '\0' || errno != 0 || value < 0 || value > 1000000)
    Fail(file, line, std::string(what) + " '" + field + "' is not a whole number from 0");
  return static_cast<int>(value);
}

int Term(const std::string& field, const std::string& file, int line, const char* what) {
  return field == "constant" ? -1 : Whole(field, file, line, what);
}

Entry Parse_entry(const std::string& text, const std::string& file, int line) {
  std::vector<std::string> fields;
  std::stringstream in(text);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (fields.size() != 6)
    Fail(file, line, "expected 6 fields, found " + std::to_string(fields.size()));
  Entry e{};
  if (fields[0] == "location")
    e.kind = Equation_kind::location;
  else if (fields[0] == "neighbourhood")
    e.kind = Equation_kind::neighbourhood;
  else
    Fail(file, line, "equation '" + fields[0] + "' is neither location nor neighbourhood");
  e.region = Whole(fields[1], file, line, "region");
  e.type = Whole(fields[2], file, line, "type");
  e.row = Term(fields[3], file, line, "row_factor");
  e.column = Term(fields[4], file, line, "column_factor");
  char* end = nullptr;
  // strtod accepts 'inf' and 'nan', hence the separate test for a finite value.
  e.value = std::strtod(fields[5].c_str(), &end);
  if (fields[5].empty() || *end != '\0' || !std::isfinite(e.value))
    Fail(file, line, "covariance '" + fields[5] + "' is not a finite number");
  return e;
}

bool Same_equation(const Entry& e, const EquationCovariance& c) {
  return e.kind == c.kind && e.region == c.region && e.type == c.type;
}

// An equation's entries come row by row: its first row names the terms,
// and every row after it takes them in the same order.
void Finish(EquationCovariance& c, const std::vector<Entry>& entries, const std::string& file,
            int first_line) {
  // k ends as the size of the matrix. Nine entries whose first three share a row give k = 3, and
  // entry 5 then has to be row 5 / 3 = 1, column 5 % 3 = 2. entries must not be empty, which the
  // caller checks.
  std::size_t k = 0;
  while (k < entries.size() && entries[k].row == entries[0].row)
    c.terms.push_back(entries[k++].column);
  if (entries.size() != k * k)
    Fail(file, first_line,
         "the matrix of this equation holds " + std::to_string(entries.size()) + " entries, not " +
             std::to_string(k * k) + " for its " + std::to_string(k) + " terms");
  const auto n = static_cast<Eigen::Index>(k);
  c.covariance.resize(n, n);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.row != c.terms[i / k] || e.column != c.terms[i % k])
      Fail(file, first_line + static_cast<int>(i),
           "expected the entry of the terms in the order of the matrix's first row");
    c.covariance(static_cast<Eigen::Index>(i / k), static_cast<Eigen::Index>(i % k)) = e.value;
  }
  if (c.terms.front() != -1) Fail(file, first_line, "a matrix starts with the constant");
}

}  // namespace

std::string Calibration_covariance_csv(const Calibration& calibration) {
  std::string text = COVARIANCE_HEADER;
  for (const auto& c : calibration.equations) {
    // An equation that did not converge gets no lines, so users of the file have to cope with its
    // absence.
    if (!Converged(c)) continue;
    const auto& k = c.fit.coefficients;
    // The 17 significant digits bring a double back exactly when read.
    for (std::size_t i = 0; i < k.size(); ++i)
      for (std::size_t j = 0; j < k.size(); ++j)
        text +=
            Formatted("%s,%d,%d,%s,%s,%.17g\n", Kind_name(c.kind), c.region, c.type,
                      Term_field(k[i].column).c_str(), Term_field(k[j].column).c_str(),
                      c.fit.covariance(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)));
  }
  return text;
}

std::vector<EquationCovariance> Read_covariance_csv(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  const std::string header = COVARIANCE_HEADER;  // its first line and the newline
  std::string text;
  // getline strips the newline, so it is put back for the comparison.
  if (!std::getline(in, text) || text + "\n" != header)
    throw std::runtime_error(file +
                             " is no covariance file of tervano-calibrate: its first line "
                             "is not '" +
                             header.substr(0, header.size() - 1) + "'");
  std::vector<EquationCovariance> equations;
  std::vector<Entry> entries;
  int first_line = 0;
  const auto finish = [&] {
    if (!entries.empty()) Finish(equations.back(), entries, file, first_line);
    entries.clear();
  };
  for (int line = 2; std::getline(in, text); ++line) {
    if (text.empty()) continue;
    const Entry e = Parse_entry(text, file, line);
    if (equations.empty() || !Same_equation(e, equations.back())) {
      // The finished matrix goes into equations.back(), so this has to come before the new
      // equation is added.
      finish();
      // Entries of an equation have to stand together; one that returns after another is refused
      // rather than merged.
      for (const EquationCovariance& c : equations)
        if (Same_equation(e, c)) Fail(file, line, "this equation's matrix came before");
      equations.push_back({e.kind, e.region, e.type, {}, {}});
      first_line = line;
    }
    entries.push_back(e);
  }
  // No further line closes the last equation; with only a header there is nothing to finish and
  // the result is empty.
  finish();
  return equations;
}

}  // namespace tervano::analysis
