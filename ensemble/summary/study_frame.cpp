/*
 * Loads the study folder into the frame the summaries work on, and reads run maps in that frame's
 * shape. Read_study_frame fills the frame in steps that depend on each other: the main parameters
 * give the shape, the codes and the number of sets, and only then can the maps, cell sets and
 * demand be read with the partly filled frame as argument. Cover codes become small positions
 * here, so that the counts can use them directly as row numbers.
 */
#include "ensemble/summary/study_frame.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "input/main_parameters_reader.h"
#include "input/tokens.h"
#include "state/state.h"

namespace tervano::ensemble {

namespace fs = std::filesystem;

namespace {

std::string Whole_file(const fs::path& path) {
  std::string text;
  if (!Read_whole_file(path.string(), text))
    throw std::runtime_error("cannot read " + path.string());
  return text;
}

// The iteration set a region code counts for, as the demand comparison
// counts it: a protected cell for its region, no set for no data.
int Set_of(int code, const MainParameters& main) {
  if (code == NODATA) return -1;
  // Codes below -9900 carry the region with an offset: -9997 + 9998 gives region 1, and -9998
  // gives region 0.
  const int region = code < -9900 ? code + 9998 : code;
  if (region < 0) return -1;
  if (main.region_switch != 1) return 0;
  // A region number at or past n_regions has no set; Count_areas skips such cells, which keeps its
  // table index in range.
  return region < main.n_regions ? region : -1;
}

// The scenario: its last year, then for each set, each year and each type
// number one area.
std::vector<std::vector<std::vector<double>>> Read_demand(const fs::path& path,
                                                          const StudyFrame& frame) {
  const std::string text = Whole_file(path);
  std::size_t pos = 0;
  std::string_view token;
  long values = 0;
  // The counter goes up before parsing, so an error names the value by its place in the file, the
  // last year being value 1. The target's type chooses the integer or the real parser.
  const auto next = [&](auto& value) {
    ++values;
    bool parsed = false;
    if (Next_token(text, pos, token)) {
      if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>)
        parsed = TokenReader::Parse_int(token, value);
      else
        parsed = TokenReader::Parse_real(token, value);
    }
    if (!parsed)
      throw std::runtime_error(path.string() + ": value " + std::to_string(values) +
                               " is missing or not a number");
  };
  int last_year = 0;
  next(last_year);
  if (last_year < frame.Last_year())
    throw std::runtime_error(path.string() + ": the scenario ends before the run's last year");
  const int n_cover = frame.main.n_cover;
  // The scenario's own last year sizes this table, even beyond the run's: the years lie inside the
  // sets, so leaving the surplus ones unread would misplace the next set's figures.
  std::vector<std::vector<std::vector<float>>> read(
      frame.sets, std::vector<std::vector<float>>(last_year + 1, std::vector<float>(n_cover)));
  for (auto& set : read)
    for (auto& year : set)
      for (float& area : year) next(area);

  // A type whose code is outside 0 to n_cover - 1 keeps this NaN, and its demand field in
  // areas.csv stays empty.
  const double none = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::vector<std::vector<double>>> demand(
      frame.Last_year() + 1,
      std::vector<std::vector<double>>(frame.sets, std::vector<double>(frame.Types(), none)));
  for (int y = 0; y <= frame.Last_year(); ++y)
    for (int s = 0; s < frame.sets; ++s)
      for (int k = 0; k < frame.Types(); ++k) {
        const int code = frame.cover_codes[k];  // the demand comparison's index
        if (code >= 0 && code < n_cover) demand[y][s][k] = Decimal_of(read[s][y][code]);
      }
  return demand;
}

}  // namespace

std::vector<std::uint8_t> StudyFrame::Positions(const std::vector<int>& values) const {
  // Starting from NOT_LISTED leaves nothing to do for a code without a match: with cover codes {3,
  // 7}, the value 7 becomes 1 and 5 becomes 254.
  std::vector<std::uint8_t> positions(values.size(), NOT_LISTED);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == NODATA) {
      positions[i] = NO_DATA_CELL;
      continue;
    }
    for (int k = 0; k < Types(); ++k)
      if (values[i] == cover_codes[k]) {
        positions[i] = static_cast<std::uint8_t>(k);
        break;
      }
  }
  return positions;
}

std::vector<int> Read_run_map(const fs::path& file, const StudyFrame& frame) {
  TextGrid<int> grid;
  if (const auto problem = Read_text_grid(file.string(), frame.request, grid))
    throw std::runtime_error(Describe(*problem));
  return std::move(grid.values);
}

StudyFrame Read_study_frame(const fs::path& study_folder, const std::string& demand_file,
                            const std::string& region_file) {
  StudyFrame frame;
  frame.main = Main_parameters_of(Whole_file(study_folder / "main.1"), LARGE_CAPACITIES);
  const MainParameters& main = frame.main;
  frame.cover_codes = main.Cover_types();
  // Positions run from 0 to Types() - 1, so up to 254 types stay clear of the marks 254 and 255 in
  // one byte.
  if (frame.Types() > static_cast<int>(NOT_LISTED))
    throw std::runtime_error("more cover types than the summaries count");
  frame.request.nrows = main.nrows;
  frame.request.ncols = main.ncols;
  frame.request.header = main.output_switch > 0 ? HeaderRule::six_lines : HeaderRule::none;
  if (main.output_switch > 0)
    frame.header = GridPlacement{main.ncols, main.nrows, main.xll, main.yll, main.gridsize};
  frame.sets = main.region_switch == 1 ? main.n_regions : 1;

  frame.initial = frame.Positions(Read_run_map(study_folder / "cov_all.0", frame));
  const std::vector<int> regions = Read_run_map(study_folder / region_file, frame);
  frame.cell_set.resize(regions.size());
  for (std::size_t i = 0; i < regions.size(); ++i) frame.cell_set[i] = Set_of(regions[i], main);
  frame.demand = Read_demand(study_folder / demand_file, frame);
  if (fs::exists(study_folder / "cov_all.prj")) frame.prj = study_folder / "cov_all.prj";
  return frame;
}

}  // namespace tervano::ensemble
