/*
 * Builds the demanded area of each land-cover type per year and region, from maps or a table.
 * Make_demand reads main.1 and the region map first, since they fix the size of the scenario and
 * the area of each region; the chosen method then fills the scenario. The trend and table methods
 * interpolate between known years, while the Markov method counts changes between two maps and
 * projects them from a separate initial map. Grids are matched by cell index, so a cell's region
 * and cover stand at the same position.
 */
#include "make_demand.h"

#include <algorithm>
#include <stdexcept>

#include "demand_table.h"
#include "grid_files.h"
#include "model_readers.h"

namespace tervano::analysis {

namespace {

// The region set of a region value: its region (protected cells count for
// theirs) when region_switch is 1, else 0; -1 for no data.
int Set_of(int value, const MainParameters& main) {
  // Protected cells carry their region shifted by -9998, so -9998 is region 0 and -9997 is region
  // 1. The value -9999 comes out as -1, and negatives from -9900 up stay negative, so the one test
  // of the sign drops them all.
  const int region = value < -9900 ? value + 9998 : value;
  if (region < 0) return -1;
  return main.region_switch == 1 ? region : 0;
}

int Set_count(const MainParameters& main) { return main.region_switch == 1 ? main.n_regions : 1; }

// Guards the index before a caller uses it on a vector of Set_count elements. When region_switch
// is not 1, cells with data are all in set 0 and this can't fail.
void Check_region(int set, const MainParameters& main, const std::string& region_file) {
  if (set >= Set_count(main))
    throw std::runtime_error(region_file + " holds region " + std::to_string(set) +
                             " but main.1 has " + std::to_string(main.n_regions) +
                             " regions: correct one of them");
}

// Area per region set and type of a land-cover map.
std::vector<std::vector<double>> Areas(const std::vector<int>& cover,
                                       const std::vector<int>& region, const MainParameters& main,
                                       const std::string& region_file) {
  std::vector<std::vector<double>> area(Set_count(main), std::vector<double>(main.n_cover, 0));
  const double cell_area = main.Cell_area();
  for (std::size_t i = 0; i < cover.size(); ++i) {
    const int set = Set_of(region[i], main);
    // This test comes before any indexing, as a set of -1 has no element. A cell whose cover lies
    // outside 0 to n_cover - 1 adds to no type, so the types of a region may sum to less than the
    // area Region_areas gives it.
    if (set < 0 || cover[i] < 0 || cover[i] >= main.n_cover) continue;
    Check_region(set, main, region_file);
    area[set][cover[i]] += cell_area;
  }
  return area;
}

std::vector<double> Region_areas(const std::vector<int>& region, const MainParameters& main,
                                 const std::string& region_file) {
  std::vector<double> area(Set_count(main), 0);
  const double cell_area = main.Cell_area();
  for (const int value : region) {
    const int set = Set_of(value, main);
    if (set < 0) continue;
    Check_region(set, main, region_file);
    area[set] += cell_area;
  }
  return area;
}

// One series per region and type through (year index, area) points.
void Fill_linear(DemandScenario& s,
                 const std::vector<std::pair<double, std::vector<std::vector<double>>>>& observed) {
  for (int r = 0; r < s.regions; ++r)
    for (int t = 0; t < s.types; ++t) {
      std::vector<std::pair<double, double>> points;
      for (const auto& [year, area] : observed) points.push_back({year, area[r][t]});
      // last_year is itself an index and is filled too: a run from 2000 to 2030 has y from 0 to
      // 30.
      for (int y = 0; y <= s.last_year; ++y) s.at(r, y, t) = Piecewise_linear(points, y);
    }
}

void Make_linear(const DemandSettings& settings, const MainParameters& main,
                 const std::vector<int>& region, DemandResult& result) {
  if (settings.maps.size() < 2)
    throw std::runtime_error("a linear trend needs two or more maps: give -map YEAR FILE twice");
  std::vector<std::pair<double, std::vector<std::vector<double>>>> observed;
  for (const auto& [year, file] : settings.maps)
    observed.push_back({static_cast<double>(year - main.start_year),
                        Areas(Read_int_grid(file, main), region, main, settings.region_file)});
  // The maps may be given in any order. Sorting also puts equal years side by side, which the
  // comparison of neighbours below relies on.
  std::sort(observed.begin(), observed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 1; k < observed.size(); ++k)
    if (observed[k].first == observed[k - 1].first)
      throw std::runtime_error(
          "two maps of the year " +
          std::to_string(static_cast<int>(observed[k].first) + main.start_year) +
          ": give each map its own year");
  Fill_linear(result.scenario, observed);
}

void Make_markov(const DemandSettings& settings, const MainParameters& main,
                 const std::vector<int>& region, DemandResult& result) {
  if (settings.maps.size() != 2)
    throw std::runtime_error("a Markov chain needs exactly two maps: give -map YEAR FILE twice");
  // The settings are const, so a copy is sorted. The year is the first member of the pair and
  // decides the order, so maps[0] is the earlier map: 1990 and 2000 give an interval of 10.
  auto maps = settings.maps;
  std::sort(maps.begin(), maps.end());
  result.interval_years = maps[1].first - maps[0].first;
  if (result.interval_years <= 0)
    throw std::runtime_error("the two maps are of the same year: give the later map a later year");
  const std::vector<int> from = Read_int_grid(maps[0].second, main);
  const std::vector<int> to = Read_int_grid(maps[1].second, main);
  const int sets = Set_count(main), n = main.n_cover;
  std::vector<Eigen::MatrixXd> counts(sets, Eigen::MatrixXd::Zero(n, n));
  for (std::size_t i = 0; i < from.size(); ++i) {
    const int set = Set_of(region[i], main);
    // A change is counted only where both maps hold a known type, so a row of counts sums to the
    // cells with a usable pair, not to all cells of that type in the earlier map.
    if (set < 0 || from[i] < 0 || from[i] >= n || to[i] < 0 || to[i] >= n) continue;
    Check_region(set, main, settings.region_file);
    counts[set](from[i], to[i]) += 1;
  }
  // The chain starts from the areas of initial_file, not from those of the two maps. Areas and
  // cell counts can be combined because the counts are turned into shares first.
  const auto initial =
      Areas(Read_int_grid(settings.initial_file, main), region, main, settings.region_file);
  for (int r = 0; r < sets; ++r) {
    result.annual.push_back(Annual_matrix(Transition_matrix(counts[r]), result.interval_years));
    Project_markov(result.scenario, r, Eigen::Map<const Eigen::VectorXd>(initial[r].data(), n),
                   result.annual.back().matrix);
  }
}

// Areas by year from a table, interpolated and extrapolated linearly.
void Make_table(const DemandSettings& settings, const MainParameters& main, DemandResult& result) {
  const int sets = Set_count(main);
  const DemandTable rows =
      Read_demand_table(settings.table_file, main.n_cover, sets, main.start_year);
  for (int r = 0; r < sets; ++r) {
    // Without a year there is no point to draw a line through. A table without a region column
    // fills only set 0, so with two or more sets it is refused here at region 1.
    if (rows[r].empty())
      throw std::runtime_error(settings.table_file + " has no year of region " + std::to_string(r) +
                               ": give at least one line per region");
    for (int t = 0; t < main.n_cover; ++t) {
      std::vector<std::pair<double, double>> points;
      // The map is walked in ascending year index, so the points need no sort.
      for (const auto& [year, area] : rows[r])
        points.push_back({static_cast<double>(year), area[t]});
      for (int y = 0; y <= result.scenario.last_year; ++y)
        result.scenario.at(r, y, t) = Piecewise_linear(points, y);
    }
  }
}

}  // namespace

DemandResult Make_demand(const DemandSettings& settings) {
  const MainParameters main = Read_main_parameters();
  if (main.end_year < main.start_year)
    throw std::runtime_error("main.1 ends (" + std::to_string(main.end_year) +
                             ") before it starts (" + std::to_string(main.start_year) +
                             "): correct the years");
  const std::vector<int> region = Read_int_grid(settings.region_file, main);
  DemandResult result;
  result.start_year = main.start_year;
  result.scenario = DemandScenario(main.end_year - main.start_year, Set_count(main), main.n_cover);
  result.region_area = Region_areas(region, main, settings.region_file);
  // A single region without cells is accepted; the run stops only when all regions are empty.
  if (std::all_of(result.region_area.begin(), result.region_area.end(),
                  [](double area) { return area == 0; }))
    throw std::runtime_error(settings.region_file +
                             " has no cell of any region (every cell is no data): a demand "
                             "needs the area of a region");
  // Only the Markov method sets annual and interval_years; with the others they stay empty and 0.
  switch (settings.method) {
    case DemandMethod::linear:
      Make_linear(settings, main, region, result);
      break;
    case DemandMethod::markov:
      Make_markov(settings, main, region, result);
      break;
    case DemandMethod::table:
      Make_table(settings, main, result);
      break;
  }
  // The rescaling is measured on a copy; the whole cells are shared out
  // from the areas as made, so that a type the same in every year of the
  // table keeps the same cells, however far its year's total strays.
  DemandScenario fitted = result.scenario;
  result.totals = Fit_region_totals(fitted, result.region_area);
  result.whole_cells = Round_to_whole_cells(result.scenario, result.region_area, main.Cell_area());
  return result;
}

}  // namespace tervano::analysis
