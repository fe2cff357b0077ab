/*
 * Turns a StudyArea and its cover and region maps into the text inputs of a run. Write_study_area
 * writes the grids first, then picks the tolerances once and passes them to Write_main, and goes
 * on to the demand, the rules, the classes and the projection sidecars. Demand and tolerances both
 * rest on Type_cells, so they count the same whole cells. Write_factor stands apart and is called
 * per factor, while Write_study_area only receives their number. A failed grid or text write is
 * thrown as a GisError, which ends the sequence there.
 */
#include "study_area_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "check/whole_cells.h"
#include "input/csv.h"
#include "output/classes.h"
#include "output/file_replacement.h"
#include "output/grid_writer.h"

namespace tervano::gis {

namespace {

namespace fs = std::filesystem;

// The geotransform gives the upper-left corner, but the grid header wants the lower-left one. With
// north-up rows t[5] is negative: a top edge of 1000, 10 rows and t[5] = -100 give yll = 0. Only
// t[1] is passed as the cell size, so cells must be square and the grid unrotated.
GridPlacement Placement(const GridFrame& frame) {
  const double* t = frame.geo_transform;
  return {frame.ncols, frame.nrows, t[0], t[3] + frame.nrows * t[5], t[1]};
}

void Write_text(const fs::path& path, const std::string& text) {
  // An empty string means success; otherwise it is the message to throw.
  const std::string failure = Replace_file_with(path.string(), text);
  if (!failure.empty()) throw GisError(failure);
}

// A grid written by write (given where to put the reason), or the reason.
template <class Write>
void Require(Write write) {
  std::string failure;
  if (!write(&failure)) throw GisError(failure);
}

void Write_sidecar(const StudyArea& area, const fs::path& dir, const std::string& stem) {
  if (area.crs != nullptr) Write_prj((dir / (stem + ".prj")).string(), *area.crs);
}

// Ten significant digits without trailing zeros, so 0.5 stays "0.5" and 25.0 becomes "25".
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The tolerances written to main.1 and why.
struct Tolerances {
  // The initial values of average and largest double as the lower bounds that Choose_tolerances
  // applies with std::max.
  double average = 0.5;
  double largest = 1;
  // Stays -1 when no type has cells; check it before using it as an index into the classes.
  int smallest_type = -1;  // the type with the fewest cells, of those that have any
  long long smallest_cells = 0;
  double one_cell = 0;  // one cell in percent of it
};

std::string Describe_tolerances(const Tolerances& chosen, const StudyArea& area) {
  if (chosen.smallest_type < 0) return "no type has cells";
  // snprintf cuts the sentence to this buffer, so a very long class name shortens the text instead
  // of overrunning it.
  char text[256];
  (void)std::snprintf(text, sizeof text,
                      "%s %% on average, %s %% per type: one cell is %.2g %% of the smallest type, "
                      "%s with %lld cells",
                      Number(chosen.average).c_str(), Number(chosen.largest).c_str(),
                      chosen.one_cell, area.classes[chosen.smallest_type].name.c_str(),
                      chosen.smallest_cells);
  return text;
}

std::string Csv_name(const std::string& name) { return Csv_text_cell(name, true); }

int Types(const StudyArea& area) { return static_cast<int>(area.classes.size()); }

// Sums over the regions, so each row of area.areas needs an entry for every type.
double Type_area(const StudyArea& area, int type) {
  double total = 0;
  for (const auto& region : area.areas) total += region[type];
  return total;
}

// The cells of each type in the whole study area: its hectares rounded to
// whole cells, adding up to the study area's cells.
std::vector<long long> Type_cells(const StudyArea& area) {
  std::vector<double> areas;
  double total = 0;
  for (int t = 0; t < Types(area); ++t) {
    areas.push_back(Type_area(area, t));
    total += areas.back();
  }
  // The total is rounded once, before it is shared out among the types: 600 ha in cells of 25 ha
  // make 24 cells. A cell area of zero gives 0 cells instead of a division by zero.
  const long long cells = area.cell_area_ha > 0 ? std::llround(total / area.cell_area_ha) : 0;
  return Whole_cells(areas, cells);
}

// The tolerances of main.1 in percent: one cell of the smallest type that
// has cells passes for the largest deviation (1 % at least), half of it for
// the average (0.5 % at least); figures rounded up to two digits.
Tolerances Choose_tolerances(const StudyArea& area) {
  const std::vector<long long> cells = Type_cells(area);
  Tolerances chosen;
  // Types without cells are skipped, as they would make one_cell infinite. The strict comparison
  // lets the lower type number win a tie.
  for (int t = 0; t < Types(area); ++t)
    if (cells[t] > 0 && (chosen.smallest_type < 0 || cells[t] < cells[chosen.smallest_type]))
      chosen.smallest_type = t;
  if (chosen.smallest_type < 0) return chosen;
  chosen.smallest_cells = cells[chosen.smallest_type];
  // The unit is the place of the second significant digit. For 2.7027 it is 0.1, and 27.027 rounds
  // up to 28, giving 2.8. Subtracting 1e-9 keeps a value that already has two digits from being
  // pushed up a step by floating-point error. The value must be above zero because of the
  // logarithm.
  const auto two_digits_up = [](double value) {
    const double unit = std::pow(10.0, std::floor(std::log10(value)) - 1);
    return std::ceil(value / unit - 1e-9) * unit;
  };
  chosen.one_cell = 100.0 / static_cast<double>(chosen.smallest_cells);
  chosen.largest = std::max(chosen.largest, two_digits_up(chosen.one_cell));
  // Derived from the largest deviation after its rounding. With 37 cells in the smallest type,
  // largest is 2.8 and average 1.4; with 400 cells one cell is 0.25 %, so the bounds 1 and 0.5
  // stand.
  chosen.average = std::max(chosen.average, two_digits_up(chosen.largest / 2));
  return chosen;
}

void Write_main(const StudyArea& area, const fs::path& dir, int factors,
                const Tolerances& tolerances) {
  const GridPlacement placement = Placement(area.frame);
  const int types = Types(area);
  std::ostringstream main;
  // The meaning of each line lies in its position alone, and main.1.txt below explains the lines
  // in the same order. A line added, dropped or moved here needs the same change there. The factor
  // count appears twice because the first line holds both the number of factors and their total
  // number.
  main << types << " " << area.regions << " " << factors << " " << factors << "\n"
       << placement.nrows << " " << placement.ncols << "\n"
       << Number(area.cell_area_ha) << "\n"
       << Number(placement.xll) << " " << Number(placement.yll) << "\n";
  for (int t = 0; t < types; ++t) main << t << (t + 1 < types ? " " : "\n");
  for (int t = 0; t < types; ++t) main << "0.5" << (t + 1 < types ? " " : "\n");
  main << "0 " << Number(tolerances.average) << " " << Number(tolerances.largest) << "\n"
       << area.start_year << " " << area.end_year << "\n"
       << "0\n1\n0\n0\n0\n0\n";
  Write_text(dir / "main.1", main.str());

  std::ostringstream notes;
  notes << "main.1 of this study area, line by line (main.1 itself holds numbers only):\n\n"
        << "number of cover types, regions, factors, total number of factors\n"
        << "rows and columns of every grid\n"
        << "area of one cell in hectares (" << Number(area.cell_area_ha)
        << "); the demand is in hectares too\n"
        << "x and y of the lower-left corner of the grid\n"
        << "the cover types 0 to " << types - 1 << " (names and colours in classes.csv)\n"
        << "the staticity of each type, 0 (changes easily) to 1 (never changes): 0.5 to start\n"
        << "iteration mode 0 (deviation in percent), largest average and largest single "
           "deviation allowed ("
        << Describe_tolerances(tolerances, area) << ")\n"
        << "first and last year of the run\n"
        << "number of changing factors (none)\n"
        << "output switch 1: every grid file has its six header lines\n"
        << "region-specific regressions: 0 (one set of equations for all regions)\n"
        << "land-use history: 0 (off)\n"
        << "neighbourhood functions: 0 (off)\n"
        << "location-specific additions: 0 (off)\n\n"
        << "demand.in1 asks every year for the areas of year 0 (year0_areas.csv, by region):\n"
        << "edit it into the scenario. alloc1.reg holds one constant per type (its share of\n"
        << "the area) and no factor: replace it by fitted equations. allow.txt lets every\n"
        << "type become every other.\n";
  Write_text(dir / "main.1.txt", notes.str());
}

// Every year the cells of year 0 times the cell area: whole cells, which
// the allocation can reach exactly.
void Write_demand(const StudyArea& area, const fs::path& dir) {
  // The table has a row for the first year as well as for each later one: a run from 0 to 10
  // writes 10 on the first line and then 11 rows.
  const int types = Types(area);
  const int years = area.end_year - area.start_year;
  const std::vector<long long> cells = Type_cells(area);
  std::ostringstream demand;
  demand << years << "\n";
  for (int year = 0; year <= years; ++year)
    for (int t = 0; t < types; ++t) {
      char value[64];
      // Built from whole cells rather than from the measured hectares: 24 cells of 6.25 ha are
      // written as 150.000000.
      std::snprintf(value, sizeof value, "%.6f", static_cast<double>(cells[t]) * area.cell_area_ha);
      demand << value << (t + 1 < types ? " " : "\n");
    }
  Write_text(dir / "demand.in1", demand.str());

  // Unlike the demand, this table keeps the hectares as measured, per region and not rounded to
  // cells.
  std::ostringstream table;
  table << "region,type,name,area_ha\n";
  for (int r = 0; r < area.regions; ++r)
    for (int t = 0; t < types; ++t)
      table << r << "," << t << "," << Csv_name(area.classes[t].name) << ","
            << Number(area.areas[r][t]) << "\n";
  Write_text(dir / "year0_areas.csv", table.str());
}

void Write_rules(const StudyArea& area, const fs::path& dir) {
  const int types = Types(area);
  std::ostringstream allow;
  // Rows are the present type and columns the type it may become.
  for (int from = 0; from < types; ++from)
    for (int to = 0; to < types; ++to) allow << 1 << (to + 1 < types ? " " : "\n");
  Write_text(dir / "allow.txt", allow.str());

  double total = 0;
  for (int t = 0; t < types; ++t) total += Type_area(area, t);
  std::ostringstream regression;
  for (int t = 0; t < types; ++t) {
    // The constant is the logit of the type's share, so that a logistic equation without factors
    // returns that share: 0.2 gives ln(0.25), about -1.386. A share of exactly 0 or 1 would give
    // an infinite constant; the clamp holds it within about 13.8 either way. The closing 0 is the
    // number of factors in the equation.
    const double share = std::clamp(Type_area(area, t) / total, 1e-6, 1 - 1e-6);
    regression << t << " " << Number(std::log(share / (1 - share))) << " 0\n";
  }
  Write_text(dir / "alloc1.reg", regression.str());
}

}  // namespace

void Write_factor(const StudyArea& area, const fs::path& dir, int factor,
                  const std::vector<float>& values) {
  // Factors are numbered from 0, in the caller's order.
  const std::string stem = "sc1gr" + std::to_string(factor);
  const fs::path path = dir / (stem + ".fil");
  Require([&](std::string* failure) {
    return Write_text_grid(path.string(), Placement(area.frame), values, failure);
  });
  Write_sidecar(area, dir, stem);
}

std::string Write_study_area(const StudyArea& area, const fs::path& dir,
                             const std::string& region_file, const std::vector<int>& cover_map,
                             const std::vector<int>& region_map, int factors) {
  const GridPlacement placement = Placement(area.frame);
  Require([&](std::string* failure) {
    return Write_text_grid((dir / "cov_all.0").string(), placement, cover_map, failure);
  });
  Require([&](std::string* failure) {
    return Write_text_grid((dir / region_file).string(), placement, region_map, failure);
  });
  // Every cell that takes part starts at age 0; the run gives the others
  // no age.
  std::vector<int> ages(region_map.size());
  // The region map alone decides which cells take part: any value of -9900 or below counts as
  // outside and gets -9999, while region 0 and up gets age 0.
  for (std::size_t i = 0; i < ages.size(); ++i) ages[i] = region_map[i] <= -9900 ? -9999 : 0;
  Require([&](std::string* failure) {
    return Write_text_grid((dir / "age.0").string(), placement, ages, failure);
  });
  // Chosen once and used for both main.1 and the returned sentence, so the two agree.
  const Tolerances tolerances = Choose_tolerances(area);
  Write_main(area, dir, factors, tolerances);
  Write_demand(area, dir);
  Write_rules(area, dir);
  Write_text(dir / "classes.csv", Format_classes(area.classes));

  // GDAL reads "cov_all.prj" for "cov_all.3", "prob1_0.prj" for "prob1_0.3".
  Write_sidecar(area, dir, "cov_all");
  Write_sidecar(area, dir, "age");
  // Only the last extension is dropped, so "region.fil" gets "region.prj".
  Write_sidecar(area, dir, fs::path(region_file).stem().string());
  // No grids with these names are written here; the sidecars are laid down in advance, one of each
  // kind per type, for the maps of the run.
  for (int t = 0; t < Types(area); ++t) {
    Write_sidecar(area, dir, "prob1_" + std::to_string(t));
    Write_sidecar(area, dir, "infl_" + std::to_string(t));
    Write_sidecar(area, dir, "locspec" + std::to_string(t));
  }
  return "tolerances of main.1: " + Describe_tolerances(tolerances, area) +
         "; demand.in1 asks for whole cells";
}

}  // namespace tervano::gis
