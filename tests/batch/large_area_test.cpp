// The large study area option and the thread count of tervano-batch: the
// same files with and without --large on a classic study area whose cell
// areas add up exactly, the areas each logs where they do not, the same
// files on 1, 2 and 3 threads on a large one, usage errors, and a study
// area too large for the memory the program may take.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "log_text.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

// Every file of a run directory by name; the log's clock readings masked.
std::map<std::string, std::string> Files_of(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string text = Read_file(entry.path());
    if (entry.path().filename() == "log.fil") text = Mask_times(text);
    files[entry.path().filename().string()] = text;
  }
  return files;
}

// Runs the batch program with standard output and error thrown away; with
// a memory limit (bytes of address space) when one is given.
int Run_batch(const std::vector<std::string>& arguments, rlim_t memory_limit = 0) {
  ProgramCall call{TERVANO_BATCH_PROGRAM, arguments};
  if (memory_limit > 0) call.in_child = [memory_limit] { Limit_memory(memory_limit); };
  return Run_program(call, 600).status;
}

// A copy of a bundled example in dir, its "main.1" cut to the first
// `years` years.
void Copy_example(const std::string& name, const fs::path& dir, int years) {
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(fs::path(TERVANO_EXAMPLES) / name))
    fs::copy_file(entry.path(), dir / entry.path().filename());
  fs::remove(dir / "README.md");
  std::string main1 = Read_file(dir / "main.1");
  main1 = std::regex_replace(main1, std::regex("\n2000 2015\n"),
                             "\n2000 " + std::to_string(2000 + years) + "\n");
  std::ofstream(dir / "main.1", std::ios::binary) << main1;
}

using LargeAreaTest = TempDirTest;

std::string Number(double value) {
  char text[32];
  (void)std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The example with another cell area (the example's is 0.81), its demand
// scaled with it.
void Set_cell_area(const fs::path& dir, double area) {
  std::string main1 = Read_file(dir / "main.1");
  const std::size_t third_line = main1.find('\n', main1.find('\n') + 1) + 1;
  ASSERT_EQ(main1.substr(third_line, 5), "0.81\n");
  main1.replace(third_line, 4, Number(area));
  std::ofstream(dir / "main.1", std::ios::binary) << main1;
  std::istringstream in(Read_file(dir / "demand.in1"));
  std::string last_year, value;
  in >> last_year;
  std::ostringstream out;
  out << last_year << "\n";
  for (int i = 1; in >> value; ++i)
    out << Number(std::stod(value) * area / 0.81) << (i % 5 ? " " : "\n");
  std::ofstream(dir / "demand.in1", std::ios::binary) << out.str();
}

TEST_F(LargeAreaTest, ClassicStudyAreaWithExactAreaSumsGivesTheSameFilesWithAndWithoutLarge) {
  // Quarter hectares add up exactly in single precision.
  Copy_example("olinda", "classic", 3);
  Copy_example("olinda", "large", 3);
  Set_cell_area("classic", 0.25);
  Set_cell_area("large", 0.25);
  ASSERT_EQ(Run_batch({"-C", "classic", "demand.in1", "region.fil"}), 0);
  ASSERT_EQ(Run_batch({"-C", "large", "--large", "demand.in1", "region.fil"}), 0);
  const auto classic = Files_of("classic");
  EXPECT_TRUE(classic.count("cov_all.3"));
  EXPECT_TRUE(classic == Files_of("large"));
}

// Cells of each type in each iteration set (the region, a protected cell
// counted for its region) of a year's land-cover map.
std::vector<std::vector<long long>> Cells_by_set_and_type(const fs::path& dir, int year, int sets,
                                                          int types) {
  // The values of a grid, its header lines (a word and a number) passed over.
  const auto values = [](const fs::path& grid) {
    std::istringstream lines(Read_file(grid));
    std::vector<int> numbers;
    for (std::string line; std::getline(lines, line);) {
      if (line.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
          std::string::npos)
        continue;
      std::istringstream words(line);
      for (int value; words >> value;) numbers.push_back(value);
    }
    return numbers;
  };
  const std::vector<int> cover = values(dir / ("cov_all." + std::to_string(year)));
  const std::vector<int> region = values(dir / "region.fil");
  EXPECT_EQ(region.size(), cover.size());
  std::vector<std::vector<long long>> cells(sets, std::vector<long long>(types, 0));
  for (std::size_t i = 0; i < cover.size(); ++i) {
    if (region[i] == -9999 || cover[i] < 0) continue;
    const int set = sets == 1 ? 0 : region[i] < -9900 ? region[i] + 9998 : region[i];
    ++cells[set][cover[i]];
  }
  return cells;
}

// The areas of the last iteration line of each year of a log, as written:
// an iteration line is its pass number, then each area followed by "-".
std::vector<std::vector<std::string>> Last_areas_of_each_year(const std::string& log, int areas) {
  std::vector<std::vector<std::string>> years;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("simulation for year") != std::string::npos) years.emplace_back();
    std::istringstream words(line);
    std::string pass, area, dash;
    if (years.empty() || !(words >> pass) ||
        pass.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::vector<std::string> found;
    while (static_cast<int>(found.size()) < areas && words >> area >> dash && dash == "-")
      found.push_back(area);
    if (static_cast<int>(found.size()) == areas) years.back() = found;
  }
  return years;
}

// Each year's last logged areas against the cells of its map: whole cells
// times the cell area with --large, their single-precision sum without.
void Expect_logged_areas(const fs::path& dir, bool large, int years, int sets, int types,
                         float cell) {
  const auto logged = Last_areas_of_each_year(Read_file(dir / "log.fil"), sets * types);
  ASSERT_EQ(logged.size(), static_cast<std::size_t>(years)) << dir;
  for (int year = 1; year <= years; ++year) {
    const auto cells = Cells_by_set_and_type(dir, year, sets, types);
    for (int type = 0; type < types; ++type)
      for (int set = 0; set < sets; ++set) {
        float sum = 0;
        for (long long i = 0; i < cells[set][type]; ++i) sum += cell;
        const double area = large ? cells[set][type] * static_cast<double>(cell) : sum;
        char expected[32];
        (void)std::snprintf(expected, sizeof expected, "%.1f", area);
        EXPECT_EQ(logged[year - 1][type * sets + set], expected)
            << dir << " year " << year << " type " << type << " set " << set;
      }
  }
}

// 28.5 m cells (0.081225 ha) do not add up exactly in single precision:
// without --large each year logs its areas as the cell-by-cell sum, with it
// as the cells of the year's map times the cell area.
TEST_F(LargeAreaTest, LargeLogsWholeCellsTimesTheCellAreaWhereSumsAreInexact) {
  const float cell = 0.081225f;
  for (const bool large : {false, true}) {
    const std::string dir = large ? "large" : "classic";
    Copy_example("olinda", dir, 3);
    Set_cell_area(dir, cell);
    std::vector<std::string> command{"-C", dir, "demand.in1", "region.fil"};
    if (large) command.insert(command.begin(), "--large");
    ASSERT_EQ(Run_batch(command), 0) << dir;
    Expect_logged_areas(dir, large, 3, 1, 5, cell);
  }
}

// In the large example the single-precision sum of a region's 40 000 cells
// of a type is hectares off; each region's areas are its whole cells.
TEST_F(LargeAreaTest, LargeExampleLogsEachRegionsAreasAsWholeCells) {
  Copy_example("olinda-large", ".", 1);
  std::string main1 = Read_file("main.1");
  main1 = std::regex_replace(main1, std::regex("\n0\n2\n1\n"), "\n0\n1\n1\n");  // iteration lines
  Write_file("main.1", main1);
  ASSERT_EQ(Run_batch({"--large", "demand.in1", "region.fil"}), 0);
  Expect_logged_areas(".", true, 1, 2, 6, 0.081225f);
}

TEST_F(LargeAreaTest, LargeStudyAreaGivesTheSameFilesOnOneTwoAndThreeThreads) {
  for (const char* threads : {"1", "2", "3"}) {
    const std::string dir = std::string("threads") + threads;
    Copy_example("olinda-large", dir, 2);
    ASSERT_EQ(Run_batch({"-C", dir, "--large", "--threads", threads, "demand.in1", "region.fil"}),
              0)
        << threads << " threads";
  }
  const auto one = Files_of("threads1");
  EXPECT_TRUE(one.count("cov_all.2"));
  EXPECT_TRUE(one == Files_of("threads2"));
  EXPECT_TRUE(one == Files_of("threads3"));
}

TEST_F(LargeAreaTest, LargeStudyAreaIsRefusedWithoutLarge) {
  Copy_example("olinda-large", ".", 1);
  EXPECT_EQ(Run_batch({"demand.in1", "region.fil"}), 1);
  EXPECT_TRUE(
      Read_file("log.fil").ends_with("\n MAXIMUM DIMENSIONS of attribute file EXCEEDED -- Exit"));
}

TEST_F(LargeAreaTest, ThreadCountBelowOneOrNotANumberIsAUsageError) {
  Write_file("main.1", "");
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--threads", "0"},
                                             {"--threads=-2"},
                                             {"--threads", "two"},
                                             {"--threads", "2x"},
                                             {"--threads="},
                                             {"--threads"}}) {
    std::vector<std::string> command = arguments;
    command.insert(command.begin(), {"demand.in1", "region.fil"});
    EXPECT_EQ(Run_batch(command), 64) << arguments.back();
    EXPECT_FALSE(File_exists("log.fil"));
  }
}

// 20000 x 20000 cells need 1.6 GB for each grid; under a limit of 512 MB of
// address space the first grid cannot be had.
TEST_F(LargeAreaTest, StudyAreaTooLargeForMemoryEndsWithTheMakeMatMessage) {
  Write_file(
      "main.1",
      "2 1 0 0\n20000 20000\n1\n0 0\n0 1\n0.5 0.5\n0 1.0 1.0\n2000 2001\n0\n0\n0\n0\n0\n0\n");
  EXPECT_EQ(Run_batch({"--large", "demand.in1", "region.fil"}, rlim_t{512} << 20), 1);
  // A probability and an allocation grid per type, the land cover, the
  // regions and the ages.
  constexpr long long GRIDS = 2 + 2 + 3;
  EXPECT_TRUE(Read_file("log.fil").ends_with(
      " gridsize: 100.000000 \n\nMake_mat out of memory (" + std::to_string(GRIDS * 1600000000LL) +
      " bytes for " + std::to_string(GRIDS) + " grids of 20000 x 20000 cells)\n"))
      << Read_file("log.fil");
}

// An input larger than the memory (a sparse file of 4 GiB, under a limit of
// 512 MB) ends the run with status 1 and a log that names the file and the
// bytes it needed, where a run used to abort with an empty log.
TEST_F(LargeAreaTest, InputLargerThanTheMemoryEndsWithItsNameAndSize) {
#ifdef TERVANO_UNDER_ASAN
  GTEST_SKIP() << "under the sanitizer's allocation limit a failed new returns no memory "
                  "instead of throwing";
#endif
  Copy_example("olinda", ".", 1);
  fs::resize_file("cov_all.0", std::uintmax_t{4} << 30);
  EXPECT_EQ(Run_batch({"demand.in1", "region.fil"}, rlim_t{512} << 20), 1);
  EXPECT_TRUE(
      Read_file("log.fil").ends_with("\n not enough memory to read cov_all.0 (4294967297 bytes)\n"))
      << Read_file("log.fil");
}

}  // namespace
}  // namespace tervano::testing
