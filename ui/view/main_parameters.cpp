/*
 * Labels the tokens of main.1 by letting the run's reader do the reading and listening to its
 * report. Labelling stores each value and problem as it is reported, and Label_unread then appends
 * the tokens the reader did not get to, so the list covers the text in order. Reading a folder's
 * file takes a separate path that keeps only the parameters.
 */
#include "main_parameters.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <string>

#include "input/tokens.h"

namespace tervano {

namespace {

// Collects the values as the reader reads them, and its problems.
class Labelling : public MainParametersReport {
 public:
  // The result is held by reference and must outlive this object.
  explicit Labelling(Labelled_main_file& result) : result_(result) {}
  void Value_read(const MainPlace& place, std::string_view token) override {
    // Values are stored in the order they are reported, so the size of the list tells Label how
    // many tokens the reader took.
    result_.values.push_back(
        {static_cast<int>(place.line),
         QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size())),
         Meaning_of(place)});
  }
  void Problem(const MainProblem& problem) override { result_.problems.push_back(problem); }

 private:
  Labelled_main_file& result_;
};

// The tokens after the values read, with their lines, as the reader splits
// the text.
void Label_unread(std::string_view text, std::size_t values_read, Labelled_main_file& result,
                  const QString& first_meaning) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t pos = 0;
  std::size_t counted = 0;  // the newlines before it are in line
  int line = 1;
  std::string_view token;
  for (std::size_t i = 0; Next_token(text, pos, token); ++i) {
    if (i < values_read) continue;
    const std::size_t start = static_cast<std::size_t>(token.data() - text.data());
    // Only the line ends since the last labelled token are counted, so the text is scanned once.
    // If the first unread token follows two line ends, its line is 1 + 2 = 3; another one on the
    // same line adds 0.
    line += static_cast<int>(std::count(text.begin() + counted, text.begin() + start, '\n'));
    counted = start;
    // The token right after the last value read is where the reader stopped. If it was malformed
    // it keeps the meaning it should have had, and the later ones are marked as not read.
    result.values.push_back(
        {line, QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size())),
         i == values_read && !first_meaning.isEmpty() ? first_meaning : "not read by the run"});
  }
}

Labelled_main_file Label(const QByteArray& bytes) {
  Labelled_main_file result;
  Labelling labelling(result);
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  MainParameters main;
  Read_main_parameters(text, LARGE_CAPACITIES, main, labelling);
  // Taken before Label_unread appends to the same list.
  const std::size_t read = result.values.size();
  result.complete = true;
  QString stopped_at;  // the meaning of a malformed value
  for (const MainProblem& problem : result.problems) {
    // Only a missing value makes the file incomplete; a malformed one leaves the flag set, and its
    // token is labelled below.
    if (problem.kind == MainProblemKind::missing) result.complete = false;
    if (problem.kind == MainProblemKind::malformed) stopped_at = Meaning_of(problem.place);
  }
  Label_unread(text, read, result, stopped_at);
  return result;
}

}  // namespace

QString Meaning_of(const MainPlace& place) {
  // The entry counts from 0. Codes and changing factors are shown from 1, while the per-type rows
  // show the entry itself as the type's number: entry 0 is "cover type code 1" but "staticity of
  // cover type 0".
  const int k = place.entry;
  switch (place.field) {
    case MainField::n_cover:
      return "number of cover types";
    case MainField::n_regions:
      return "number of regions";
    case MainField::n_factors:
      return "number of location factors";
    case MainField::n_total_factors:
      return "total number of factor files";
    case MainField::nrows:
      return "rows of the grids";
    case MainField::ncols:
      return "columns of the grids";
    case MainField::cellsize:
      return "area of one cell (the demand's unit)";
    case MainField::xll:
      return "x of the lower-left corner";
    case MainField::yll:
      return "y of the lower-left corner";
    case MainField::cover_codes:
      return QStringLiteral("cover type code %1").arg(k + 1);
    case MainField::staticity:
      return QStringLiteral("staticity of cover type %1 (0 to 1)").arg(k);
    case MainField::iteration_mode:
      return "deviations in percent (0) or in area (1)";
    case MainField::max_avg_diff:
      return "largest average deviation allowed";
    case MainField::max_ind_diff:
      return "largest deviation of one type allowed";
    case MainField::start_year:
      return "first year";
    case MainField::end_year:
      return "last year";
    case MainField::n_changing:
      return "number of factors that change yearly";
    case MainField::changing_drivers:
      return QStringLiteral("changing factor %1 (its number)").arg(k + 1);
    case MainField::output_switch:
      return "output switch (>0: six-line grid headers, 2 or -2: no iteration lines)";
    case MainField::region_switch:
      return "region-specific regressions (1: on)";
    case MainField::history_mode:
      return "land-use history (0: age.0, 1: random, 2: random by clock)";
    case MainField::max_age:
      return "maximum age";
    case MainField::neigh_switch:
      return "neighbourhood functions (0: off, 1: on, 2: influence maps only)";
    case MainField::locspec_switch:
      return "location-specific addition (0: off, 1: on)";
    case MainField::locspec_weight:
      return QStringLiteral("location-specific weight of type %1").arg(k);
  }
  return {};
}

// Latin-1 gives one byte for each character, as in Replace_value, so both split the text into the
// same tokens.
Labelled_main_file Label_main_parameters(const QString& text) { return Label(text.toLatin1()); }

std::optional<MainParameters> Read_main_parameters(const QString& folder) {
  QFile file(QDir(folder).filePath("main.1"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  MainParameters main;
  const auto problem = First_main_problem(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), LARGE_CAPACITIES,
      main);
  // A problem of another kind, such as a capacity, does not stop the parameters from being
  // returned.
  if (problem &&
      (problem->kind == MainProblemKind::missing || problem->kind == MainProblemKind::malformed))
    return std::nullopt;
  return main;
}

}  // namespace tervano
