/*
 * Checks that a list of cover classes keeps its content when written to CSV and read back, and
 * that the reader accepts loosely written files but rejects faulty ones. Read_classes fills the
 * vector it is given and returns nothing on success; otherwise it returns a problem that Describe
 * turns into text.
 */
#include "input/classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/classes.h"
#include "test_dir.h"

namespace tervano::testing {
namespace {

using ClassesTest = TempDirTest;

TEST_F(ClassesTest, NamesWithCommasAndQuotesSurviveAWriteAndARead) {
  // The types are not in ascending order, so the comparison also shows that the order of the file
  // is kept.
  const std::vector<CoverClass> classes = {
      {0, "Forest", {0x1b, 0x78, 0x37}},
      {1, "Crops, irrigated", {0xdf, 0xc2, 0x7d}},
      {4, "The \"old\" town", {0xff, 0x00, 0x00}},
      {2, " padded ", {0, 0, 0}},
      {3, "", {0xff, 0xff, 0xff}},
  };
  ASSERT_TRUE(Write_classes("classes.csv", classes));
  // The padded name is quoted because the reader trims unquoted fields, as the next test shows
  // with " Urban ". A quote inside a name is doubled.
  EXPECT_EQ(Read_file("classes.csv"),
            "type,name,colour\n0,Forest,#1b7837\n1,\"Crops, irrigated\",#dfc27d\n"
            "4,\"The \"\"old\"\" town\",#ff0000\n2,\" padded \",#000000\n3,,#ffffff\n");
  std::vector<CoverClass> read;
  ASSERT_EQ(Read_classes("classes.csv", read), std::nullopt);
  EXPECT_EQ(read, classes);
}

TEST_F(ClassesTest, FilesWrittenByHandAreTakenAsPeopleWriteThem) {
  // Starts with a UTF-8 byte order mark. A hex escape takes in all hex digits that follow, so the
  // text after \xBF must not begin with 0-9 or a-f in either case.
  Write_file("classes.csv",
             "\xEF\xBB\xBFType, Name, Color\r\n0, Urban ,#FF0000\r\n\r\n1,\"Water\" ,#0000ff\r\n");
  std::vector<CoverClass> read;
  ASSERT_EQ(Read_classes("classes.csv", read), std::nullopt);
  EXPECT_EQ(read, (std::vector<CoverClass>{{0, "Urban", {255, 0, 0}}, {1, "Water", {0, 0, 255}}}));
}

TEST_F(ClassesTest, EveryFaultNamesItsLine) {
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"", "classes.csv: empty: the first line must be \"type,name,colour\""},
      {"type,colour,name\n", "classes.csv, line 1: the first line must be \"type,name,colour\""},
      {"type,name,colour\n0,A,#000000\n0,B,#ffffff\n",
       "classes.csv, line 3: type 0 is listed twice"},
      {"type,name,colour\n-1,A,#000000\n",
       "classes.csv, line 2: type \"-1\" is not a type number (0 or more)"},
      {"type,name,colour\n1.0,A,#000000\n",
       "classes.csv, line 2: type \"1.0\" is not a type number (0 or more)"},
      {"type,name,colour\n0,A,red\n", "classes.csv, line 2: colour \"red\" is not #rrggbb"},
      {"type,name,colour\n0,A,#12345g\n", "classes.csv, line 2: colour \"#12345g\" is not #rrggbb"},
      {"type,name,colour\n0,Crops, irrigated,#000000\n",
       "classes.csv, line 2: 4 fields instead of 3 (type,name,colour)"},
      {"type,name,colour\n0,\"Crops,#000000\n",
       "classes.csv, line 2: a quote is not closed or misplaced"},
      {"type,name,colour\n0,Cr\"ops,#000000\n",
       "classes.csv, line 2: a quote is not closed or misplaced"},
  };
  for (const auto& c : cases) {
    Write_file("classes.csv", c.text);
    std::vector<CoverClass> read;
    const auto problem = Read_classes("classes.csv", read);
    ASSERT_TRUE(problem.has_value()) << c.text;
    EXPECT_EQ(Describe(*problem), c.report);
    EXPECT_TRUE(read.empty());
  }
  std::vector<CoverClass> read;
  // With no file there is no line to name, so the message has the file name alone.
  EXPECT_EQ(Describe(*Read_classes("absent.csv", read)), "absent.csv: cannot be opened or read");
}

}  // namespace
}  // namespace tervano::testing
