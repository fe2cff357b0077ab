/*
 * Reads the inputs of a study area as a run would and gathers every problem into one report.
 * Check_inputs starts with main.1, because its sizes and switches decide which files are read and
 * how long they must be; when that fails, it returns at once. Checker then reads the grids and
 * CheckedReader the token files, both adding to the same report. A grid that cannot be read comes
 * back empty, so the checks that combine several inputs, such as saturation, demand and
 * tolerances, run only on what was readable, while the others still report.
 */
#include "check/check.h"

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <optional>

#include "check/checked_reader.h"
#include "check/demand_check.h"
#include "check/main_file.h"
#include "check/names.h"
#include "check/tolerance_check.h"
#include "input/text_grid.h"
#include "input/tokens.h"
#include "run/directory_guards.h"

namespace tervano {

namespace {

using check::CheckedReader;
using check::TypeNames;

// Codes of the region grid. NODATA_CODE marks a cell outside the study area. Codes from
// PROTECTED_BASE_CODE up to just below PROTECTED_LIMIT_CODE are protected cells that still carry
// their region: -9998 is region 0, -9997 region 1, and so on to -9901 for region 97.
constexpr int NODATA_CODE = -9999;
constexpr int PROTECTED_BASE_CODE = -9998;
constexpr int PROTECTED_LIMIT_CODE = -9900;
constexpr int SHOWN_CELLS = 10;  // cells reported per file and fault, then a count

// A protected -9996 gives -9996 + 9998 = 2, the same as a plain 2. NODATA_CODE gives -1, so
// callers must test for it before they check the range.
int Region_of_code(int value) {
  return value < PROTECTED_LIMIT_CODE ? value - PROTECTED_BASE_CODE : value;
}

bool File_exists(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0;
}

// Keeps references to the parameters and the report, so both must outlive it, and main.1 must have
// been read before its first grid.
class Checker {
 public:
  Checker(const MainParameters& main, CheckReport& report) : m_(main), report_(report) {}

  // A grid as the run reads it, with what its header or length would make
  // the run take wrongly; nothing when the run could not read it.
  template <class Value>
  std::optional<TextGrid<Value>> Grid(const std::string& name) {
    std::string text;
    if (!Read_whole_file(name, text)) {
      Error({name, 0, -1, -1, "missing, or cannot be read"});
      return std::nullopt;
    }
    const std::string disagreement = Grid_shape_disagreement(text, m_.nrows, m_.ncols, Header());
    // A disagreement is recorded but does not stop the reading: if the values still parse, the
    // grid is returned and its cells are checked in the same pass.
    if (!disagreement.empty()) Error({name, 0, -1, -1, disagreement});
    Compare_cellsize(name, text);
    GridRequest request{m_.nrows, m_.ncols, Header() ? HeaderRule::six_lines : HeaderRule::none};
    request.extra_values_allowed = true;
    TextGrid<Value> grid;
    if (const auto problem = Parse_text_grid(text, name, request, grid)) {
      Error(*problem);
      return std::nullopt;
    }
    return grid;
  }

  // Cells of a grid that fail a test, the first few by place, then a count.
  template <class Test>
  void Cells(const std::string& name, const TextGrid<int>& grid, Test failing) {
    // Counts every failing cell but lists only the first SHOWN_CELLS: 13 failures give ten lines
    // and "and 3 more such cells". Rows and columns count from 0, so index 250 in a grid 100 wide
    // is row 2, column 50.
    long long found = 0;
    for (long long i = 0; i < static_cast<long long>(grid.values.size()); ++i) {
      const std::string message = failing(i, grid.values[i]);
      if (message.empty()) continue;
      if (found++ < SHOWN_CELLS) Error({name, 0, i / grid.ncols, i % grid.ncols, message});
    }
    if (found > SHOWN_CELLS)
      Error({name, 0, -1, -1, "and " + std::to_string(found - SHOWN_CELLS) + " more such cells"});
  }

  void Error(InputProblem problem) { report_.errors.push_back(std::move(problem)); }
  void Note(const std::string& file, const std::string& message) {
    report_.notes.push_back({file, 0, -1, -1, message});
  }

 private:
  // The headers' cell side against the cell area of main.1 (the run writes
  // the square root of the area times 100), once per check.
  void Compare_cellsize(const std::string& name, const std::string& text) {
    if (cellsize_compared_) return;
    const GridHeader header = Parse_grid_header(text);
    if (!header.cellsize) return;
    // Set only once a header with a cell side turns up, so files without one are passed over and
    // the first that has one decides. One wrong area in main.1 thus gives one error, not one per
    // grid.
    cellsize_compared_ = true;
    const double side = static_cast<double>(m_.gridsize);
    // The tolerance is relative for sides above 1 and absolute below. At a side of 200 a header
    // may differ by 0.0002; a header of 250 is reported, with 250 * 250 / 10000 = 6.25 as the area
    // to enter.
    if (std::fabs(*header.cellsize - side) > 1e-6 * std::max(side, 1.0)) {
      char text_line[256];
      (void)std::snprintf(text_line, sizeof text_line,
                          "a cell area of %g makes cells of %g a side, the header of %s gives %g "
                          "(the area should be %g)",
                          m_.cellsize, side, name.c_str(), *header.cellsize,
                          *header.cellsize * *header.cellsize / 10000);
      Error({"main.1", 0, -1, -1, text_line});
    }
  }

  // Whether the grids begin with six header lines.
  bool Header() const { return m_.output_switch > 0; }

  const MainParameters& m_;
  CheckReport& report_;
  bool cellsize_compared_ = false;
};

std::string Number(double value) {
  char text[32];
  (void)std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// One regression file: per region set and type the constant and terms.
std::vector<check::Equation> Check_regression(const std::string& name, const MainParameters& m,
                                              int grid_count, const char* grid_kind,
                                              const TypeNames& names, CheckReport& report) {
  // Holds only equations read to their end with valid numbers. Check_saturation relies on this
  // when it uses a term's grid number as an index without testing it.
  std::vector<check::Equation> equations;
  CheckedReader in;
  if (!in.Open(name, report.errors)) return equations;
  const int sets = m.region_switch < 1 ? 1 : m.n_regions;
  for (int r = 0; in.ok() && r < sets; ++r)
    for (int i = 0; in.ok() && i < m.n_cover; ++i) {
      check::Equation equation;
      equation.region_set = r;
      bool typed = false;
      // The context refers to locals of this iteration, so each iteration must set its own before
      // the first read. Until the type number is read, the equation is named by its position, from
      // then on by its type.
      in.Set_context([&] {
        return (typed ? "the equation of " + names.Type(equation.type)
                      : "equation " + std::to_string(i + 1)) +
               check::Of_region(r, sets);
      });
      int n = 0;
      if (!in.Int(equation.type)) break;
      typed = true;
      const std::string type = names.Type(equation.type) + check::Of_region(r, sets);
      if (equation.type < 0 || equation.type >= m.n_cover)
        in.Fail(type + " is not listed in main.1");
      if (!in.Double(equation.constant) || !in.Int(n)) break;
      if (n < 0 || n > 12) in.Fail(type + " has " + std::to_string(n) + " terms (0 to 12 allowed)");
      for (int k = 0; in.ok() && k < n; ++k) {
        float coefficient = 0;
        int grid = 0;
        if (in.Real(coefficient) && in.Int(grid) && (grid < 0 || grid >= grid_count))
          in.Fail(type + " names grid " + std::to_string(grid) + ", which is not a " + grid_kind);
        equation.terms.push_back({coefficient, grid});
      }
      if (in.ok()) equations.push_back(equation);
    }
  return equations;
}

// An empty result means the file could not be read or has a bad entry; Check_inputs then skips the
// demand check.
std::vector<std::vector<int>> Check_allow(const MainParameters& m, const TypeNames& names,
                                          CheckReport& report) {
  std::vector<std::vector<int>> allow(m.n_cover, std::vector<int>(m.n_cover, 1));
  CheckedReader in;
  if (!in.Open("allow.txt", report.errors)) return {};
  int i = 0, j = 0;
  // i and j are declared outside the loops so that this one context follows them and names the
  // pair being read.
  in.Set_context([&] { return "from " + names.Type(i) + " to " + names.Type(j); });
  for (i = 0; i < m.n_cover; ++i)
    for (j = 0; j < m.n_cover; ++j) {
      if (!in.Int(allow[i][j])) return {};
      const int entry = allow[i][j];
      // Entries from 2 to 99 refer to a map, so the slot must hold one; other values are accepted
      // here as they are.
      if (entry >= 2 && entry <= 99 && !check::Slot_holds_map(m, entry)) {
        in.Fail("entry " + std::to_string(entry) + " (row " + std::to_string(i) + ", column " +
                std::to_string(j) + ": from " + names.Type(i) + " to " + names.Type(j) +
                ") names no map");
        return {};
      }
    }
  return allow;
}

// The file holds one number per type, then for each type a kernel size s and its (2s + 1) squared
// weights: s = 2 is followed by 25 values, s = 0 by one, and a negative s by none.
void Check_neighmat(const MainParameters& m, const TypeNames& names, CheckReport& report) {
  CheckedReader in;
  if (!in.Open("neighmat.txt", report.errors)) return;
  float value = 0;
  int t = 0;
  bool kernels = false;
  in.Set_context([&] { return (kernels ? "the kernel of " : "") + names.Type(t); });
  for (t = 0; in.ok() && t < m.n_cover; ++t) in.Real(value);
  kernels = true;
  for (t = 0; in.ok() && t < m.n_cover; ++t) {
    int s = 0;
    if (!in.Int(s)) return;
    if (s > 24)
      in.Fail("kernel size " + std::to_string(s) + " of " + names.Type(t) + " is above 24");
    for (int i = 0; in.ok() && s >= 0 && i < (2 * s + 1) * (2 * s + 1); ++i) in.Real(value);
  }
}

// The factors a run reads: the standing files, and the changing ones'
// yearly files in every year. Returns the year-1 value of each factor.
std::vector<std::optional<TextGrid<float>>> Check_factors(const MainParameters& m,
                                                          Checker& checker) {
  std::vector<std::optional<TextGrid<float>>> factors(m.n_total_factors);
  for (int i = 0; i < m.n_total_factors; ++i)
    factors[i] = checker.Grid<float>("sc1gr" + std::to_string(i) + ".fil");
  for (const int d : m.Changing_drivers())
    for (int year = 1; year <= m.Years(); ++year) {
      auto grid = checker.Grid<float>("sc1gr" + std::to_string(d) + "." + std::to_string(year));
      // The year-1 grid replaces the standing one for the later checks; if it cannot be read, the
      // standing one stays.
      if (year == 1 && grid) factors[d] = std::move(grid);
    }
  // Starts at the first number main.1 does not count and stops at the first gap: with 4 factors,
  // sc1gr4.fil is noted, but sc1gr6.fil is not when sc1gr5.fil is absent.
  for (int i = m.n_total_factors; File_exists("sc1gr" + std::to_string(i) + ".fil"); ++i)
    checker.Note("sc1gr" + std::to_string(i) + ".fil",
                 "not used: main.1 counts " + std::to_string(m.n_total_factors) + " factors");
  return factors;
}

// Equations whose probabilities are all near 0 or all near 1 over the
// cells the allocation may change.
void Check_saturation(const std::string& regression_file,
                      const std::vector<check::Equation>& equations,
                      const std::vector<std::optional<TextGrid<float>>>& factors,
                      const TextGrid<int>& regions, const MainParameters& m, const TypeNames& names,
                      Checker& checker) {
  for (const check::Equation& equation : equations) {
    bool readable = true;
    for (const auto& term : equation.terms) readable = readable && factors[term.grid].has_value();
    if (!readable) continue;
    long long cells = 0, low = 0, high = 0;
    for (std::size_t i = 0; i < regions.values.size(); ++i) {
      const int code = regions.values[i];
      if (code < PROTECTED_LIMIT_CODE + 1) continue;
      // With one equation set per region, a cell counts only for its own region's set; otherwise
      // the single set applies to all changeable cells.
      if (m.region_switch >= 1 && code != equation.region_set) continue;
      double sum = equation.constant;
      for (const auto& term : equation.terms)
        sum += static_cast<double>(term.coefficient) * factors[term.grid]->values[i];
      // The logistic function of the sum: a sum of 0 gives 0.5, a sum of -8 about 0.0003, which
      // counts as low.
      const double p = 1 / (1 + std::exp(-sum));
      ++cells;
      low += p < SATURATED_PROBABILITY;
      high += p > 1 - SATURATED_PROBABILITY;
    }
    // Without cells there is nothing to judge, and low == cells would hold at 0. One cell between
    // the limits clears the equation, as does a mix of low and high cells.
    if (cells == 0 || (low < cells && high < cells)) continue;
    checker.Error(
        {regression_file, 0, -1, -1,
         "the equation of " + names.Type(equation.type) +
             check::Of_region(equation.region_set, m.region_switch < 1 ? 1 : m.n_regions) +
             " gives probabilities all " + (low == cells ? "below " : "above ") +
             Number(low == cells ? SATURATED_PROBABILITY : 1 - SATURATED_PROBABILITY) +
             " over the " + std::to_string(cells) + " cells it applies to"});
  }
}

}  // namespace

CheckReport Check_inputs(const std::string& demand_file, const std::string& region_file, bool large,
                         const std::string& regression_file) {
  CheckReport report;
  const std::string location_regression = regression_file.empty() ? "alloc1.reg" : regression_file;
  for (const std::string* name : {&demand_file, &region_file, &regression_file})
    if (!name->empty() && Would_be_overwritten_by_the_run(*name))
      report.errors.push_back(
          {*name, 0, -1, -1, "would be overwritten by the run's own files; rename it"});
  MainParameters m;
  if (!check::Read_main_file(large, m, report.errors)) return report;
  Checker checker(m, report);

  const auto cover = checker.Grid<int>("cov_all.0");
  const auto factors = Check_factors(m, checker);
  for (int t = 0; m.locspec_switch >= 1 && t < m.n_cover; ++t)
    checker.Grid<float>("locspec" + std::to_string(t) + ".fil");
  const auto regions = checker.Grid<int>(region_file);
  std::optional<TextGrid<int>> ages;
  // Without age.0 the demand check below gets a null pointer for the ages.
  if (m.history_mode < 1) ages = checker.Grid<int>("age.0");

  const TypeNames names = TypeNames::Read();
  const auto equations =
      Check_regression(location_regression, m, m.n_total_factors, "location factor", names, report);
  // The terms of alloc2.reg name cover types, so n_cover is their limit. Its equations are
  // dropped, as only the reading errors matter here.
  if (m.neigh_switch >= 1) {
    Check_regression("alloc2.reg", m, m.n_cover, "cover type", names, report);
    Check_neighmat(m, names, report);
  }
  const auto allow = Check_allow(m, names, report);

  if (regions) {
    checker.Cells(region_file, *regions, [&](long long, int value) -> std::string {
      const int region = Region_of_code(value);
      // With 2 regions, -9997 passes as protected region 1, while -9996 would be region 2 and is
      // reported.
      if (value == NODATA_CODE || (region >= 0 && region < m.n_regions)) return "";
      return "value " + std::to_string(value) + " is not a region code";
    });
    if (cover)
      checker.Cells("cov_all.0", *cover, [&](long long i, int value) -> std::string {
        // Outside the study area any cover value passes. The shared index i works because both
        // grids were read with the rows and columns of main.1.
        if (regions->values[i] == NODATA_CODE || (value >= 0 && value < m.n_cover)) return "";
        return "value " + std::to_string(value) + " is not a cover type listed in main.1";
      });
    Check_saturation(location_regression, equations, factors, *regions, m, names, checker);
  }

  // Read whatever became of the grids, so faults in the demand file are reported even when the
  // region file is missing.
  const check::Scenario scenario = check::Read_scenario(demand_file, m, names, report);
  if (regions && cover && !allow.empty() && scenario.read)
    check::Check_demand(scenario, m, *cover, *regions, ages ? &*ages : nullptr, allow, factors,
                        names, report);
  if (regions && scenario.read)
    check::Check_tolerances(scenario, m, *regions, large, names, report);
  return report;
}

}  // namespace tervano
