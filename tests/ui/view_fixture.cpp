/*
 * Writes run directories into the current directory and reads the figures of a log or a grid back
 * from its text. The small run is put together from literals through Grid and Write; the Olinda
 * run is copied from the folders TERVANO_OLINDA_RUN and TERVANO_OLINDA_EXAMPLE name. Logged_years
 * and Cells_of_types take contents, not file names, so the caller loads the file first.
 */
#include "view_fixture.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace tervano::testing {

namespace {

// Binary mode keeps the line ends as given on every platform; a file of the same name is replaced.
void Write(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// The counts must fit the 12 values (4 columns by 3 rows) of each grid in Write_small_run.
const char* HEADER =
    "ncols    4\nnrows    3\nxllcorner  1000.000000\nyllcorner  2000.000000\n"
    "cellsize   100.000000\nNODATA_value   -9999\n";

// Puts each value on a line of its own, so the wider gaps between rows in the callers' literals
// are lost and only ncols tells where a row ends.
std::string Grid(const std::string& values) {
  std::istringstream in(values);
  std::string body;
  for (std::string value; in >> value;) body += value + "\n ";
  return HEADER + body;
}

}  // namespace

// The log's figures agree with the maps, so a change to one must be carried into the other.
// cov_all.0 has 6 cells of type 0 among its 11 with data, hence 6 / 11 = 0.545455; the last pass
// of year 1 (5.0 and 6.0) and of year 2 (4.0 and 7.0) are the counts in cov_all.1 and cov_all.2.
void Write_small_run() {
  Write("cov_all.0", Grid("0 0 1 1  0 0 1 1  0 0 1 -9999"));
  Write("cov_all.1", Grid("0 1 1 1  0 0 1 1  0 0 1 -9999"));
  Write("cov_all.2", Grid("1 1 1 1  0 0 1 1  0 0 1 -9999"));
  Write("age.1", Grid("3 1 4 1  5 9 2 6  5 3 5 -9999"));
  // The second name is quoted because it holds a comma.
  Write("classes.csv", "type,name,colour\n0,Forest,#1b7837\n1,\"Crops, irrigated\",#dfc27d\n");
  // A pass line ends with the largest and the average deviation in percent: in year 1's first pass
  // 6.0 against a demand of 5.0 gives 20.00, 5.0 against 6.0 gives 16.67, and their mean is 18.33.
  Write("log.fil",
        "-- Start of simulation at: 10:00:00.00 -- \n\n\n"
        " demand file used: demand.in1\n region file used: region.fil\n"
        " number of cover types: 2\n number of regions: 1\n number of factors: 1\n"
        " total number of factors: 1\n grid specification (rows, columns): 3, 4\n"
        " cellsize: 1.000000\n xll and yll coordinates: 1000.000000, 2000.000000\n"
        " list of cover types: 0 1 \n staticity of land use types: 0.10 0.10 \n"
        " iteration mode: percentage\n"
        " maximum average difference in demand allowed: 5.000000\n"
        " maximum individual difference in demand allowed: 10.000000\n"
        " start: 2000 end: 2002 \n changing driver numbers: \n output switch: 1\n"
        " region specific regression switch: 0\n"
        " random calculation of land use history: off\n neighborhood functions: off\n"
        " location specific addition: off\n gridsize: 100.000000 \n\n\n"
        "fraction occupied by land use type 0: 0.545455\n"
        "fraction occupied by land use type 1: 0.454545\n\n\n\n"
        "__++__   simulation for year 1  __+__ \n\n regression parameters: \n"
        "loc:  0  -1.500000  1 \nloc:  1  1.500000  1 \n\n allowed changes matrix\n1 1 \n1 1 \n\n"
        " number of cells in region 0: 11\n\n\n cover type: 0\n\n"
        " demand direction for region 0 is -1; demand:      5.0\n\n\n cover type: 1\n\n"
        " demand direction for region 0 is 1; demand:      6.0\n"
        "\n1         6.0  -        5.0  -  0.480    -  0.530    -  20.00 18.33 "
        "\n2         5.0  -        6.0  -  0.480    -  0.530    -  0.00 0.00 \n"
        "fraction occupied by land use type 0: 0.454545\n"
        "fraction occupied by land use type 1: 0.545455\n\n\n\n"
        "__++__   simulation for year 2  __+__ \n\n"
        " number of cells in region 0: 11\n\n\n cover type: 0\n\n"
        " demand direction for region 0 is -1; demand:      4.0\n\n\n cover type: 1\n\n"
        " demand direction for region 0 is 1; demand:      7.0\n"
        "\n1         5.0  -        6.0  -  0.520    -  0.470    -  25.00 19.64 "
        "\n2         4.5  -        6.5  -  0.530    -  0.460    -  12.50 8.93 "
        "\n3         4.0  -        7.0  -  0.530    -  0.460    -  0.00 0.00 \n"
        "-- End of simulation at: 10:00:01.00 --\n..");
}

// copy_file throws if the target exists, so the current directory must not hold these names yet,
// nor the run's folder a cov_all.0 of its own.
void Copy_olinda_run() {
  for (const auto& entry : std::filesystem::directory_iterator(TERVANO_OLINDA_RUN))
    std::filesystem::copy_file(entry.path(), entry.path().filename());
  std::filesystem::copy_file(std::filesystem::path(TERVANO_OLINDA_EXAMPLE) / "cov_all.0",
                             "cov_all.0");
}

// Goes through the log once, adding demand and pass lines to the latest year; those before the
// first year line are ignored. For year 2 of the small run it gives demand 4 and 7, 3 passes and
// allocated 4 and 7.
std::vector<Logged_year> Logged_years(const std::string& log_text, int n_cover) {
  std::vector<Logged_year> years;
  const std::regex year_line(R"(simulation for year (\d+))");
  const std::regex demand_line(R"(demand: +([0-9.]+))");
  // Asks for a number at the very start and a dash between spaces later on, so rows of the allowed
  // changes matrix, such as "1 1", are not taken for passes.
  const std::regex pass_line(R"(^(\d+) .* - .*$)");
  std::istringstream in(log_text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, year_line)) {
      years.push_back({std::stoi(m[1]), {}, {}, 0, 0, 0});
    } else if (!years.empty() && std::regex_search(line, m, demand_line)) {
      years.back().demand.push_back(std::stod(m[1]));
    } else if (!years.empty() && std::regex_match(line, m, pass_line)) {
      std::istringstream words(line);
      std::vector<std::string> numbers;
      for (std::string word; words >> word;)
        if (word != "-") numbers.push_back(word);
      Logged_year& year = years.back();
      year.passes = std::stoi(numbers[0]);
      // Each pass replaces the figures of the one before, which leaves the year's last pass.
      year.allocated.clear();
      // The allocated areas follow the pass number, one per type, so n_cover must be the run's
      // own; the columns between them and the last two are skipped.
      for (int k = 0; k < n_cover; ++k) year.allocated.push_back(std::stod(numbers[1 + k]));
      year.largest = std::stod(numbers[numbers.size() - 2]);
      year.average = std::stod(numbers.back());
    }
  }
  return years;
}

// Compares values as text: "1" counts for type 1, but "1.0" and "-9999" count for none.
std::vector<long> Cells_of_types(const std::string& grid_text, int n_types) {
  std::vector<long> cells(n_types, 0);
  std::istringstream in(grid_text);
  for (std::string line; std::getline(in, line);) {
    // isalpha is undefined for negative char values, hence the cast.
    if (!line.empty() && std::isalpha(static_cast<unsigned char>(line[0]))) continue;
    std::istringstream values(line);
    for (std::string value; values >> value;)
      for (int type = 0; type < n_types; ++type)
        if (value == std::to_string(type)) ++cells[type];
  }
  return cells;
}

}  // namespace tervano::testing
