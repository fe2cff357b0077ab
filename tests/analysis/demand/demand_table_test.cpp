// The demand table as spreadsheets save it, and the mistakes in it, each
// refused with its line and column rather than read as something else.
#include "demand_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tervano::analysis {
namespace {

// Three types, two region sets, years from 2000.
DemandTable Parse(const std::string& text) { return Parse_demand_table(text, "t.csv", 3, 2, 2000); }

// Each text spells out the same two rows in another way, so one set of expectations serves for all
// of them. Parse passes 2000 as the start year and years are kept as offsets from it: the row of
// 2000 for region set 0 is found at year 0, the row of 2010 for region set 1 at year 10.
TEST(DemandTable, ReadsWhatSpreadsheetsWrite) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain", "year,region,0,1,2\n2000,0,1,2,3\n2010,1,4.5,5,6\n"},
      {"crlf", "year,region,0,1,2\r\n2000,0,1,2,3\r\n2010,1,4.5,5,6\r\n"},
      {"byte_order_mark", "\xEF\xBB\xBFyear,region,0,1,2\r\n2000,0,1,2,3\r\n2010,1,4.5,5,6\r\n"},
      {"quoted",
       "\"year\",\"region\",\"0\",\"1\",\"2\"\n\"2000\",0,\"1\",2,3\n2010,\"1\",4.5e0,5,6\n"},
      {"blanks_and_empty_lines", "year, region, 0, 1, 2\n\n 2000 ,0,1,2,3\n2010,1,4.5,5,6\n\n"},
  };
  for (const auto& c : cases) {
    const DemandTable table = Parse(c.text);
    // An assertion rather than an expectation, because the lines below index both region sets and
    // must not run on a shorter table.
    ASSERT_EQ(table.size(), 2u) << c.what;
    EXPECT_EQ(table[0].at(0), (std::vector<double>{1, 2, 3})) << c.what;
    EXPECT_EQ(table[1].at(10), (std::vector<double>{4.5, 5, 6})) << c.what;
  }
  // The columns may list the types in any order.
  EXPECT_EQ(Parse("year,2,0,1\n2001,3,1,2\n")[0].at(1), (std::vector<double>{1, 2, 3}));
}

TEST(DemandTable, RefusesWhatItCannotReadAsMeant) {
  // With the x added in its case this field has 100001 characters. The message quotes the first 40
  // and tells the full length, so a damaged file cannot flood the error output.
  const std::string long_number(100000, '7');
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"type_twice", "year,0,0,2\n2000,1,2,3\n", "t.csv, line 1: column 3: type 0 is listed twice"},
      {"type_missing", "year,0,1\n2000,1,2\n",
       "t.csv, line 1: the header must be year[,region] and then the 3 type numbers of main.1, "
       "each once"},
      {"type_fraction", "year,0,1.9,2\n2000,1,2,3\n",
       "t.csv, line 1: column 3: type '1.9' is not a whole number"},
      {"type_out_of_range", "year,0,1,3\n2000,1,2,3\n",
       "t.csv, line 1: column 4: type '3' is out of range (0 to 2)"},
      {"region_fraction", "year,region,0,1,2\n2000,0.7,1,2,3\n",
       "t.csv, line 2: column 2: region '0.7' is not a whole number"},
      {"region_out_of_range", "year,region,0,1,2\n2000,2,1,2,3\n",
       "t.csv, line 2: column 2: region '2' is out of range (0 to 1)"},
      {"year_fraction", "year,0,1,2\n2000.5,1,2,3\n",
       "t.csv, line 2: column 1: year '2000.5' is not a whole number"},
      {"year_huge", "year,0,1,2\n99999999999999999999,1,2,3\n",
       "t.csv, line 2: column 1: year '99999999999999999999' is out of range (-100000 to 100000)"},
      {"area_nan", "year,0,1,2\n2000,1,nan,3\n",
       "t.csv, line 2: column 3: the area 'nan' is not a finite number"},
      {"area_infinite", "year,0,1,2\n2000,1,2,-inf\n",
       "t.csv, line 2: column 4: the area '-inf' is not a finite number"},
      {"area_huge", "year,0,1,2\n2000,1e308,2,3\n",
       "t.csv, line 2: column 2: the area '1e308' is out of range (-1e15 to 1e15)"},
      {"area_overflow", "year,0,1,2\n2000,1e999,2,3\n",
       "t.csv, line 2: column 2: the area '1e999' is out of range (-1e15 to 1e15)"},
      {"area_text", "year,0,1,2\n2000,1,2 ha,3\n",
       "t.csv, line 2: column 3: the area '2 ha' is not a number"},
      {"long_number_cut", "year,0,1,2\n2000,1,2," + long_number + "x\n",
       "t.csv, line 2: column 4: the area '" + long_number.substr(0, 40) +
           "...' (100001 characters) is not a number"},
      {"unclosed_quote", "year,0,1,2\n2000,\"1,2,3\n",
       "t.csv, line 2: a quote is not closed or stands inside a field"},
      {"fields", "year,0,1,2\n2000,1,2\n", "t.csv, line 2: 3 fields, the header has 4"},
      {"year_twice", "year,0,1,2\n2000,1,2,3\n2000,1,2,3\n",
       "t.csv, line 3: year 2000 appears twice for region 0"},
  };
  for (const auto& c : cases) {
    // A text that is read without an exception is a failure too, but a non-fatal one, so the
    // remaining cases still run.
    try {
      Parse(c.text);
      ADD_FAILURE() << c.what << ": read";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace tervano::analysis
