/*
 * Fits binary regressions per region set and cover type on a sample of grid cells and can write
 * the equations as regression files. Calibrate drives it: Draw picks the cells, Take_factors
 * attaches factor values and drops cells without data, and Take_neighbourhood adds a second set of
 * predictors when that is switched on. They fill one Sample, whose arrays share a row order.
 * Fit_type then turns a block of its rows into a TypeCalibration; doubtful data adds a warning,
 * and too few cells throw.
 */
#include "calibrate.h"

#include <Eigen/Core>
#include <cmath>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "grid_files.h"
#include "model_readers.h"
#include "output/file_replacement.h"
#include "regression_file.h"

namespace tervano::analysis {

namespace {

// A type needs more cells present and absent in the sample than its
// equation has parameters; fewer than ten per factor is worth a warning.
constexpr int EVENTS_PER_FACTOR = 10;

std::string Region_name(int region) { return "region " + std::to_string(region); }

// The sampled cells, grouped by region set, and their cover types.
struct Sample {
  // Row k means the same cell in all the arrays, so a row that moves or goes has to do so in each
  // filled one.
  std::vector<long long> cells;  // grid cell indices, region sets one after the other
  std::vector<int> cover;
  // Set s owns rows first_of_set[s] up to but not including first_of_set[s + 1].
  std::vector<long long> first_of_set;  // per region set, and the end
  Eigen::MatrixXf factors;              // sampled cells x location factors
  Eigen::MatrixXf neighbourhood;        // sampled cells x cover types
};

// Allocatable cells (region value 0 or more) of a listed type, every
// thin-th row and column, each kept with the probability `fraction`.
Sample Draw(const CalibrationSettings& settings, const MainParameters& main,
            const std::vector<int>& region, const std::vector<int>& cover) {
  const int sets = main.region_switch >= 1 ? main.n_regions : 1;
  std::vector<std::vector<long long>> per_set(sets);
  std::mt19937_64 random(settings.seed);
  std::bernoulli_distribution keep(settings.fraction);
  for (long long r = 0; r < main.nrows; r += settings.thin)
    for (long long c = 0; c < main.ncols; c += settings.thin) {
      const long long i = r * main.ncols + c;
      if (region[i] < 0 || cover[i] < 0 || cover[i] >= main.n_cover) continue;
      // The draw comes after the filter, so cells ruled out there use up no random numbers.
      if (settings.fraction < 1 && !keep(random)) continue;
      const int set = main.region_switch >= 1 ? region[i] : 0;
      // Sets count from 0: with 2 regions, 0 and 1 pass and 2 throws before it can index past
      // per_set.
      if (set >= sets)
        throw std::runtime_error(settings.region_file + " holds region " + std::to_string(set) +
                                 " but main.1 has " + std::to_string(main.n_regions) +
                                 " regions: correct one of them");
      per_set[set].push_back(i);
    }
  Sample sample;
  // Sets of 3 and 2 cells give first_of_set = {0, 3, 5}; an empty set shows as two equal entries.
  for (const auto& cells : per_set) {
    sample.first_of_set.push_back(static_cast<long long>(sample.cells.size()));
    sample.cells.insert(sample.cells.end(), cells.begin(), cells.end());
  }
  sample.first_of_set.push_back(static_cast<long long>(sample.cells.size()));
  for (const long long i : sample.cells) sample.cover.push_back(cover[i]);
  return sample;
}

// Fills the factor columns, one grid file at a time; cells where a factor
// has no data leave the sample.
void Take_factors(Sample& sample, const MainParameters& main) {
  const long long n = static_cast<long long>(sample.cells.size());
  sample.factors.resize(n, main.n_total_factors);
  std::vector<char> dropped(n, 0);
  // Cells are only marked here, because later factors still look values up by the old row numbers.
  for (int f = 0; f < main.n_total_factors; ++f) {
    const std::vector<float> grid = Read_real_grid("sc1gr" + std::to_string(f) + ".fil", main);
    for (long long k = 0; k < n; ++k) {
      const float v = grid[sample.cells[k]];
      sample.factors(k, f) = v;
      if (v == -9999.0f) dropped[k] = 1;
    }
  }
  // Survivors move up in place; kept never passes k, so no row is overwritten before it has been
  // read. With bounds {0, 3, 5} and rows 1 and 3 dropped, the new bounds are {0, 2, 3}.
  long long kept = 0;
  std::vector<long long> first;
  for (std::size_t set = 0; set + 1 < sample.first_of_set.size(); ++set) {
    first.push_back(kept);
    for (long long k = sample.first_of_set[set]; k < sample.first_of_set[set + 1]; ++k) {
      if (dropped[k]) continue;
      sample.cells[kept] = sample.cells[k];
      sample.cover[kept] = sample.cover[k];
      sample.factors.row(kept) = sample.factors.row(k);
      ++kept;
    }
  }
  first.push_back(kept);
  sample.first_of_set = first;
  sample.cells.resize(kept);
  sample.cover.resize(kept);
  // conservativeResize keeps the compacted rows; a plain resize would discard the values.
  sample.factors.conservativeResize(kept, Eigen::NoChange);
}

// The number N of a cover file named cov_all.N, with or without a directory: maps/cov_all.12 gives
// 12. The whole name has to match, so cov_all.3.fil throws.
int Map_index(const std::string& cover_file) {
  static const std::regex pattern(R"((?:.*/)?cov_all\.(\d+))");
  std::smatch match;
  if (!std::regex_match(cover_file, match, pattern))
    throw std::runtime_error(
        "the neighbourhood regression is fitted on the grids the model computes from a map "
        "named cov_all.N: give -cover cov_all.N, or set the neighbourhood functions off in main.1");
  return std::stoi(match[1]);
}

// Looks the grids up through sample.cells, so it has to run after Take_factors has shortened that
// list; run earlier, its rows would not line up with the factor rows.
void Take_neighbourhood(Sample& sample, const MainParameters& main,
                        const CalibrationSettings& settings) {
  const auto grids = Neighbourhood_grids(Map_index(settings.cover_file), settings.region_file);
  sample.neighbourhood.resize(static_cast<Eigen::Index>(sample.cells.size()), main.n_cover);
  for (int t = 0; t < main.n_cover; ++t)
    for (std::size_t k = 0; k < sample.cells.size(); ++k)
      sample.neighbourhood(static_cast<Eigen::Index>(k), t) = grids[t][sample.cells[k]];
}

std::string Join(const std::vector<int>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    text += (i ? ", " : "") + std::to_string(numbers[i]);
  return text;
}

std::string Describe(const ColumnProblem& p, Equation_kind kind, int type, int region) {
  std::ostringstream text;
  text << Term_name(kind, p.column) << " of type " << type << " in " << Region_name(region);
  if (p.kind == ColumnProblem::constant)
    text << " has the same value (" << p.value << ") on every sampled cell: left out";
  else
    text << " is collinear with " << (kind == Equation_kind::location ? "factors " : "types ")
         << Join(p.with) << " (R^2 = " << p.r_squared << "): left out";
  return text.str();
}

// The constant alone for a type with no cells, or only cells, of its own
// in the sample: the log odds of half a cell.
TypeCalibration Constant_only(int region, int type, Equation_kind kind, long long presence,
                              long long cells) {
  TypeCalibration c;
  c.region = region;
  c.type = type;
  c.kind = kind;
  // Counting half a cell keeps p off 0 and 1, where the log odds are infinite. Of 200 cells, none
  // of the type gives p = 0.0025 and an estimate of about -5.99; all 200 give +5.99. cells must be
  // above 0, which Fit_type checks before calling.
  const double p = presence == 0 ? 0.5 / cells : 1 - 0.5 / cells;
  Coefficient constant;
  constant.estimate = std::log(p / (1 - p));
  c.fit.coefficients = {constant};
  c.fit.cells = cells;
  c.fit.presence = presence;
  return c;
}

// The factor that separates the type in the fit: the one found by its
// range, when the fit kept it, or the one of the widest standard error.
int Separating_factor_of_fit(const LogisticFit& fit, int separating_column) {
  // Backward selection may have removed the column found before the fit, so it counts only if a
  // coefficient still uses it. Otherwise the fit's own finding decides, and -1 stands for no
  // separation.
  for (const Coefficient& k : fit.coefficients)
    if (separating_column >= 0 && k.column == separating_column) return separating_column;
  return fit.separated ? fit.separating_column : -1;
}

// Fits one equation for one type in one region set. The order of the checks matters: cells at all,
// cells on both sides, columns that can be estimated, then enough cells for the columns left. y
// holds 0 or 1 per row of x, and columns is a copy because unusable ones are taken out of it.
TypeCalibration Fit_type(const Eigen::MatrixXf& x, const std::vector<std::uint8_t>& y,
                         std::vector<int> columns, int region, int type, Equation_kind kind,
                         const CalibrationSettings& settings, std::vector<std::string>& warnings,
                         const std::string& cover_file) {
  long long presence = 0;
  for (const auto v : y) presence += v;
  const long long cells = static_cast<long long>(y.size());
  if (cells == 0)
    throw std::runtime_error(Region_name(region) + " has no sampled cell with data: " +
                             "take more of the cells (-fraction, -thin) or check the region map");
  if (presence == 0 || presence == cells) {
    // Calibrate fits both kinds on the same y, so the location equation's warning covers the
    // neighbourhood one as well.
    if (kind == Equation_kind::location)
      warnings.push_back("type " + std::to_string(type) +
                         (presence == 0 ? " has no cells" : " covers every cell") + " in " +
                         Region_name(region) + " of the sample of " + cover_file +
                         ": its equation is the constant alone (" +
                         (presence == 0 ? "probability 1/2 cell" : "every cell but 1/2") + ")");
    return Constant_only(region, type, kind, presence, cells);
  }
  std::vector<ColumnProblem> problems;
  columns = Estimable_columns(x, columns, problems);
  for (const auto& p : problems) warnings.push_back(Describe(p, kind, type, region));
  // The rarer outcome limits the fit, not the cell count: of 1000 cells, 12 of the type count as
  // 12, and so do 988.
  const long long fewer = std::min(presence, cells - presence);
  // Columns plus the constant make the parameters: with 3 factors left, 3 cells on the rarer side
  // throw and 4 go on.
  if (fewer <= static_cast<long long>(columns.size()))
    throw std::runtime_error(
        "sample too small: type " + std::to_string(type) + " in " + Region_name(region) + " has " +
        std::to_string(presence) + " of " + std::to_string(cells) + " sampled cells, too few for " +
        std::to_string(columns.size() + 1) +
        " parameters; take more of the cells (-fraction, -thin) or fewer factors (-factors)");
  if (fewer < EVENTS_PER_FACTOR * static_cast<long long>(columns.size()))
    warnings.push_back("type " + std::to_string(type) + " in " + Region_name(region) + ": only " +
                       std::to_string(fewer) + " sampled cells on the rarer side for " +
                       std::to_string(columns.size()) + " factors; the estimates are uncertain");
  // Tested on the columns before selection and only warned about: the fit goes ahead, but does not
  // count as converged if the separating column is still in it.
  const Separation separation = Separating_column(x, columns, y);
  const int separating = separation.column;
  if (separating >= 0)
    warnings.push_back(Term_name(kind, separating) + " separates type " + std::to_string(type) +
                       " from the other cells in " + Region_name(region) +
                       (separation.quasi_complete
                            ? " (quasi-complete separation: the cells of the type lie at one end "
                              "of its range, sharing only the boundary value with the others)"
                            : " (perfect separation: every cell of the type lies at one end of "
                              "its range)") +
                       ": its coefficient grows without bound; leave it out with -factors");
  TypeCalibration c;
  c.region = region;
  c.type = type;
  c.kind = kind;
  c.fitted = true;
  c.fit = Fit_selected(x, columns, y, settings.selection, settings.p_threshold, c.removed);
  // Separation by several factors together shows only in the fit; when a single column was already
  // reported above, this second warning is left out.
  if (c.fit.separated && separating < 0 && c.fit.separating_column >= 0)
    warnings.push_back("type " + std::to_string(type) + " in " + Region_name(region) +
                       " is separated by its factors (no finite estimate), most by " +
                       Term_name(kind, c.fit.separating_column) +
                       ": its coefficients are unreliable; leave it out with -factors");
  c.separating_factor = Separating_factor_of_fit(c.fit, separating);
  // The score is the predictor, not the probability. The logistic function is increasing, so both
  // rank the cells alike, and the report converts the thresholds.
  std::vector<ScoredCell> scored(y.size());
  for (std::size_t i = 0; i < y.size(); ++i)
    scored[i] = {static_cast<float>(Predictor(c.fit, x, static_cast<Eigen::Index>(i))), y[i] != 0};
  c.curve = Operating_curve(std::move(scored));
  return c;
}

// Picks the factors for a type's location equation: its own list first, then the shared list, then
// every factor. An own list that is empty still counts as chosen and leaves the constant alone to
// be fitted, while an empty shared list means all factors.
std::vector<int> Columns_of(const CalibrationSettings& settings, int type, int factors) {
  const auto listed = settings.factors.find(type);
  const std::vector<int>* chosen = listed != settings.factors.end() ? &listed->second
                                   : settings.factors_of_other_types.empty()
                                       ? nullptr
                                       : &settings.factors_of_other_types;
  if (chosen != nullptr) {
    for (const int f : *chosen)
      if (f < 0 || f >= factors)
        throw std::runtime_error("-factors names factor " + std::to_string(f) +
                                 ", but main.1 has factors 0 to " + std::to_string(factors - 1));
    return *chosen;
  }
  std::vector<int> all(factors);
  for (int f = 0; f < factors; ++f) all[f] = f;
  return all;
}

// Relies on the constant being coefficient 0, as Constant_only puts it; the others become pairs of
// estimate and column number.
Equation To_equation(const TypeCalibration& c) {
  Equation e{c.type, c.fit.coefficients[0].estimate, {}};
  for (std::size_t j = 1; j < c.fit.coefficients.size(); ++j)
    e.terms.push_back({c.fit.coefficients[j].estimate, c.fit.coefficients[j].column});
  return e;
}

void Write_regression(const Calibration& result, Equation_kind kind, int sets,
                      const std::string& name) {
  std::vector<std::vector<Equation>> region_sets(sets);
  for (const auto& c : result.equations)
    if (c.kind == kind) region_sets[c.region].push_back(To_equation(c));
  Replace_file(name, Format_regression(region_sets));
}

}  // namespace

std::string Term_name(Equation_kind kind, int column) {
  return kind == Equation_kind::location ? "factor " + std::to_string(column)
                                         : "neighbourhood of type " + std::to_string(column);
}

Calibration Calibrate(const CalibrationSettings& settings) {
  const MainParameters main = Read_main_parameters();
  for (const auto& [type, factors] : settings.factors)
    if (type < 0 || type >= main.n_cover)
      throw std::runtime_error("-factors names type " + std::to_string(type) +
                               ", but main.1 lists types 0 to " + std::to_string(main.n_cover - 1));
  const std::vector<int> region = Read_int_grid(settings.region_file, main);
  const std::vector<int> cover = Read_int_grid(settings.cover_file, main);
  Sample sample = Draw(settings, main, region, cover);
  Take_factors(sample, main);

  Calibration result;
  std::string problem;
  result.names = Read_type_names(problem);
  if (!problem.empty()) result.warnings.push_back(problem);
  result.sampled_cells = static_cast<long long>(sample.cells.size());
  result.neighbourhood = main.neigh_switch > 0;
  if (result.neighbourhood) Take_neighbourhood(sample, main, settings);
  const int sets = static_cast<int>(sample.first_of_set.size()) - 1;
  for (int set = 0; set < sets; ++set) {
    const long long first = sample.first_of_set[set];
    const long long count = sample.first_of_set[set + 1] - first;
    // x, nbh and y are cut to the same rows: column numbers still mean factors or types, but row 0
    // is now the first cell of this set.
    const Eigen::MatrixXf x = sample.factors.middleRows(first, count);
    const Eigen::MatrixXf nbh = result.neighbourhood
                                    ? Eigen::MatrixXf(sample.neighbourhood.middleRows(first, count))
                                    : Eigen::MatrixXf();
    for (int t = 0; t < main.n_cover; ++t) {
      std::vector<std::uint8_t> y(count);
      for (long long k = 0; k < count; ++k) y[k] = sample.cover[first + k] == t;
      result.equations.push_back(Fit_type(x, y, Columns_of(settings, t, main.n_total_factors), set,
                                          t, Equation_kind::location, settings, result.warnings,
                                          settings.cover_file));
      // A type's neighbourhood equation has a single predictor, the neighbourhood of that same
      // type; the -factors lists do not apply to it.
      if (result.neighbourhood)
        result.equations.push_back(Fit_type(nbh, y, {t}, set, t, Equation_kind::neighbourhood,
                                            settings, result.warnings, settings.cover_file));
    }
  }
  // Files are written only after every equation is done, so an exception from a fit leaves
  // existing regression files as they were.
  if (!settings.write_regression_files) return result;
  Write_regression(result, Equation_kind::location, sets, settings.location_file);
  if (result.neighbourhood)
    Write_regression(result, Equation_kind::neighbourhood, sets, settings.neighbourhood_file);
  return result;
}

}  // namespace tervano::analysis
