// The nine programs' one command line, as a user types it: each --help
// lists the options of its program and a real example, every option it
// lists is taken, and the shared options take their old spellings and
// their new ones alike.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

struct Listing {
  const char* program;
  std::vector<std::string> options;  // as --help shows them, value names included
};

// The desktop program and the report are built with the window only.
bool Built(const char* program) { return *program != 0; }

const std::vector<Listing>& Listings() {
  static const std::vector<Listing> listings = {
      {TERVANO_BATCH,
       {"-C, --dir DIR", "--out DIR", "--regression FILE", "--prob-only", "--beep", "--check",
        "--large", "--threads N", "--seed S", "--solver classic|fast", "--mpi"}},
      {TERVANO_DESKTOP,
       {"-C, --dir DIR", "--no-live-view", "--large", "--out DIR", "--seed S",
        "--solver classic|fast"}},
      {TERVANO_IMPORT,
       {"-classes TABLE", "-factor FILE", "-cfactor FILE", "-regions FILE", "-region_field NAME",
        "-outside_regions nodata|refuse", "-protected FILE", "-mask FILE", "-a_srs SRS",
        "-years START END", "-overwrite", "-q, --quiet"}},
      {TERVANO_EXPORT,
       {"-o, --output DIR", "-of FORMAT", "-overwrite", "--out DIR", "-q, --quiet"}},
      {TERVANO_CALIBRATE,
       {"-C, --dir DIR", "-cover FILE", "-region FILE", "-fraction F", "-seed N", "-thin K",
        "-select aic|p", "-pmax P", "-factors T:LIST", "-o, --output FILE", "-o2 FILE",
        "-report PREFIX"}},
      {TERVANO_DEMAND,
       {"-C, --dir DIR", "-region FILE", "-map YEAR FILE", "-markov", "-initial FILE",
        "-csv FILE"}},
      {TERVANO_VALIDATE,
       {"-C, --dir DIR", "-initial FILE", "-prob FILE", "-windows W,W,...", "-k K",
        "-report PREFIX", "--out DIR"}},
      {TERVANO_REPORT,
       {"-o, --output DIR", "--cell-pixels N", "--out DIR", "--study DIR", "-q, --quiet"}},
      {TERVANO_ENSEMBLE,
       {"-C, --dir DIR", "-n, --members N", "-o, --output OUT", "--seed S", "--vary LIST",
        "--demand-range LOW HIGH", "--demand-spread R", "--every-year", "--jobs N", "--resume",
        "--large", "--member K", "--gather OUT", "-q, --quiet"}},
  };
  return listings;
}

// The option lines of a help text: from "Options:" to the next blank line.
std::vector<std::string> Option_lines(const std::string& help) {
  std::vector<std::string> lines;
  std::istringstream in(help.substr(help.find("\nOptions:\n") + 10));
  for (std::string line; std::getline(in, line) && !line.empty();)
    if (line.find_first_not_of(' ') != std::string::npos && line.find_first_not_of(' ') <= 6 &&
        line[line.find_first_not_of(' ')] == '-')
      lines.push_back(line.substr(line.find_first_not_of(' ')));
  return lines;
}

// The spellings and the number of values of an option line:
// "-C, --dir DIR  change ..." gives {"-C", "--dir"} and 1.
std::pair<std::vector<std::string>, int> Spellings(const std::string& line) {
  std::istringstream words(line.substr(0, line.find("  ")));
  std::vector<std::string> names;
  int values = 0;
  for (std::string word; words >> word;) {
    if (word.starts_with('-') && values == 0)
      names.push_back(word.ends_with(',') ? word.substr(0, word.size() - 1) : word);
    else
      ++values;
  }
  return {names, values};
}

class ProgramsCommandLineTest : public TempDirTest {};

TEST_F(ProgramsCommandLineTest, HelpListsEveryOptionOfTheProgramWithAnExample) {
  for (const Listing& listing : Listings()) {
    if (!Built(listing.program)) continue;
    const ProgramEnd help = Run_program({listing.program, {"--help"}});
    EXPECT_EQ(help.status, 0) << listing.program;
    EXPECT_EQ(help.out.find("Usage: "), 0u) << listing.program;
    EXPECT_NE(help.out.find("Example"), std::string::npos) << listing.program;
    std::vector<std::string> expected = listing.options;
    expected.insert(expected.end(), {"--help", "--version"});
    const std::vector<std::string> lines = Option_lines(help.out);
    ASSERT_EQ(lines.size(), expected.size()) << listing.program << "\n" << help.out;
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].substr(0, lines[i].find("  ")), expected[i]) << listing.program;
  }
}

// Every spelling that a help lists is one the program takes: given without
// its value it asks for the value, a flag is never an unknown option.
TEST_F(ProgramsCommandLineTest, EveryListedSpellingIsTaken) {
  for (const Listing& listing : Listings()) {
    // The desktop program leaves options it does not know to Qt.
    if (!Built(listing.program) || listing.program == std::string(TERVANO_DESKTOP)) continue;
    const ProgramEnd help = Run_program({listing.program, {"--help"}});
    for (const std::string& line : Option_lines(help.out)) {
      const auto [names, values] = Spellings(line);
      for (const std::string& name : names) {
        if (name == "--help" || name == "--version") continue;
        const ProgramEnd end = Run_program({listing.program, {name}});
        EXPECT_EQ(end.err.find("unknown option"), std::string::npos)
            << listing.program << " " << name << ": " << end.err;
        if (values > 0) {
          EXPECT_NE(end.err.find("option '" + name + "' needs "), std::string::npos)
              << listing.program << " " << name << ": " << end.err;
        }
      }
    }
  }
}

TEST_F(ProgramsCommandLineTest, SharedOptionsTakeTheirOldAndNewSpellings) {
  struct Case {
    const char* program;
    std::string arguments;  // separated by blanks
    int status;
    std::string message;  // expected in standard error
  };
  std::vector<Case> cases;
  const std::string missing_directory = "cannot change into directory 'missing'";
  const std::pair<const char*, std::string> with_a_directory[] = {
      {TERVANO_BATCH, " demand.in1 region.fil"},
      {TERVANO_DESKTOP, ""},
      {TERVANO_CALIBRATE, ""},
      {TERVANO_DEMAND, " -csv areas.csv demand.in2"},
      {TERVANO_VALIDATE, " a.asc b.asc"},
  };
  for (const auto& [program, operands] : with_a_directory)
    for (const char* spelling :
         {"-C missing", "-Cmissing", "--dir missing", "--dir=missing", "-dir missing"})
      cases.push_back({program, spelling + operands, 1, missing_directory});
  for (const char* spelling : {"-o", "--output", "-output"})
    cases.push_back({TERVANO_CALIBRATE, std::string(spelling) + " main.1", 1,
                     "main.1: is the study area's main parameter file"});
  cases.push_back({TERVANO_CALIBRATE, "--output=main.1", 1, "main.1: is the study area's"});
  for (const char* spelling : {"--threads 0", "--threads=0", "-threads 0"})
    cases.push_back({TERVANO_BATCH, std::string(spelling) + " demand.in1 region.fil", 64,
                     "needs a whole number of 1 or more, not '0'"});
  for (const char* spelling : {"-q", "-quiet", "--quiet"}) {
    cases.push_back({TERVANO_IMPORT, spelling, 64, "tervano-import: expected LANDCOVER"});
    cases.push_back({TERVANO_EXPORT, spelling, 64, "tervano-export: expected RUN_DIR"});
    cases.push_back({TERVANO_REPORT, spelling, 64, "tervano-report: no run directory given"});
  }
  for (const char* program : {TERVANO_EXPORT, TERVANO_VALIDATE, TERVANO_REPORT, TERVANO_DESKTOP})
    for (const char* spelling : {"--out=", "--out"})
      cases.push_back({program, spelling, 64, "option '--out' needs a directory"});
  cases.push_back(
      {TERVANO_BATCH, "--out= demand.in1 region.fil", 64, "option '--out' needs a directory"});
  // The tools' GDAL-like names with two dashes, as they took them before.
  cases.push_back({TERVANO_IMPORT, "--classes t.csv --years 2000 2010", 64,
                   "tervano-import: expected LANDCOVER"});
  cases.push_back({TERVANO_EXPORT, "--of GTiff --overwrite", 64, "tervano-export: expected"});

  Write_file("main.1", "");
  for (const Case& c : cases) {
    if (!Built(c.program)) continue;
    ProgramCall call{c.program, Words(c.arguments)};
    const ProgramEnd end = Run_program(call);
    EXPECT_EQ(end.status, c.status) << c.program << " " << c.arguments << ": " << end.err;
    EXPECT_NE(end.err.find(c.message), std::string::npos)
        << c.program << " " << c.arguments << ": " << end.err;
  }
}

}  // namespace
}  // namespace tervano::testing
