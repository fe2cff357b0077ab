// The ensemble's summaries against a worked example: three members of a
// 3 x 4 study area of three types (cell 8 without data, cell 1 protected)
// whose frequencies, change frequencies, entropies, area quartiles and
// pairwise Kappa and figure of merit are worked out by hand below; the
// same bytes whatever the order the members come in or the processes
// they are counted in.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "ensemble/summary/ensemble_summary.h"
#include "files.h"
#include "scratch_dir.h"

namespace tervano::ensemble {
namespace {

namespace fs = std::filesystem;
using testing::Read_file;
using testing::Write_file;

// 3 types, 3 x 4 cells of area 2, years 2000 to 2002, maps with headers.
constexpr const char* MAIN_1 =
    "3 1 1 1\n3 4\n2\n100 200\n0 1 2\n0 0 0\n0 0.5 1.0\n2000 2002\n0\n1\n0\n0\n0\n0\n";
constexpr const char* HEADER =
    "ncols    4\nnrows    3\nxllcorner  100.000000\nyllcorner  200.000000\n"
    "cellsize   141.421356\nNODATA_value   -9999\n";

using Map = std::array<int, 12>;
constexpr int X = -9999;
constexpr Map INITIAL = {0, 0, 1, 1, 0, 2, 2, 1, X, 1, 1, 2};
constexpr Map REGIONS = {0, -9998, 0, 0, 0, 0, 0, 0, X, 0, 0, 0};
// The last year's maps. Member 0 keeps the initial map; member 1 changes
// cells 0 and 6 to type 1; member 2 cells 0, 5, 6 to 1 and cell 10 to 2.
constexpr Map LAST[] = {
    INITIAL,
    {1, 0, 1, 1, 0, 2, 1, 1, X, 1, 1, 2},
    {1, 0, 1, 1, 0, 1, 1, 1, X, 1, 2, 2},
};
// Year 1: member 2 has changed cell 0 already.
constexpr Map FIRST[] = {INITIAL, INITIAL, {1, 0, 1, 1, 0, 2, 2, 1, X, 1, 1, 2}};

std::string Grid(const Map& map) {
  std::string text = HEADER;
  for (int value : map) text += std::to_string(value) + "\n";
  return text;
}

class EnsembleSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("study");
    Write_file("study/main.1", MAIN_1);
    Write_file("study/cov_all.0", Grid(INITIAL));
    Write_file("study/region.fil", Grid(REGIONS));
    Write_file("study/cov_all.prj", "PROJCS[\"test\"]");
    // Last year 2, then per year 0 to 2 the demand of types 0, 1, 2.
    Write_file("study/demand.in1", "2\n6 10 6\n5 12 5\n4.5 13.1 4.4\n");
    for (int k = 0; k < 3; ++k) {
      fs::create_directories(Member(k));
      Write_file(Member(k) / "cov_all.1", Grid(FIRST[k]));
      Write_file(Member(k) / "cov_all.2", Grid(LAST[k]));
    }
  }

  static fs::path Member(int k) { return fs::path("out") / ("member-" + std::to_string(k)); }

  static EnsembleFolders Plan(const fs::path& out = "out", bool every_year = false) {
    fs::create_directories(out);
    return {"study", out, "demand.in1", "region.fil", 3, every_year, false};
  }

  // Every file a summary wrote, by name.
  static std::map<std::string, std::string> Files(const EnsembleSummary& summary,
                                                  const fs::path& out) {
    std::map<std::string, std::string> files;
    for (const std::string& name : summary.Written()) files[name] = Read_file(out / name);
    return files;
  }

  // The grid's values after the header: each is followed by a newline
  // and a blank.
  static std::vector<std::string> Values(const std::string& text) {
    EXPECT_EQ(text.substr(0, std::string(HEADER).size()), HEADER);
    std::vector<std::string> values;
    std::size_t at = std::string(HEADER).size();
    for (std::size_t end; (end = text.find("\n ", at)) != std::string::npos; at = end + 2)
      values.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size());
    return values;
  }

  testing::ScratchDir scratch_;
};

TEST_F(EnsembleSummaryTest, MapsOfTheLastYearAreWorkedOutByHand) {
  EnsembleSummary summary(Plan());
  for (int k = 0; k < 3; ++k) summary.Add({k, Member(k)});
  summary.Write();

  const std::string third = "   0.333333", two_thirds = "   0.666667", one = "   1.000000",
                    none = "   0.000000", no_data = "-9999.000000";
  // H = -(1/3 log2 1/3 + 2/3 log2 2/3) = log2 3 - 2/3 bits.
  const std::string split = "   0.918296";
  const std::map<std::string, std::vector<std::string>> expected = {
      {"frequency_0.2", {third, one, none, none, one, none, none, none, no_data, none, none, none}},
      {"frequency_1.2",
       {two_thirds, none, one, one, none, third, two_thirds, one, no_data, one, two_thirds, none}},
      {"frequency_2.2",
       {none, none, none, none, none, two_thirds, third, none, no_data, none, third, one}},
      {"change_frequency.2",
       {two_thirds, none, none, none, none, third, two_thirds, none, no_data, none, third, none}},
      {"entropy.2",
       {split, none, none, none, none, split, split, none, no_data, none, split, none}},
  };
  for (const auto& [name, values] : expected) {
    SCOPED_TRACE(name);
    const std::string text = Read_file(fs::path("out") / name);
    EXPECT_EQ(Values(text), values);
  }
  for (const char* prj :
       {"frequency_0.prj", "frequency_2.prj", "change_frequency.prj", "entropy.prj"})
    EXPECT_EQ(Read_file(fs::path("out") / prj), "PROJCS[\"test\"]") << prj;
  EXPECT_FALSE(fs::exists("out/frequency_0.1"));  // the last year alone
}

TEST_F(EnsembleSummaryTest, AreasAreQuartilesOverTheMembersInTheDemandsUnit) {
  EnsembleSummary summary(Plan());
  for (int k = 0; k < 3; ++k) summary.Add({k, Member(k)});
  summary.Write();
  const std::string csv = Read_file("out/areas.csv");
  std::istringstream in(csv);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u + 3 * 3);  // header, years 0 to 2 by type
  EXPECT_EQ(lines[0],
            "year,index,region,type,members,demand,minimum,lower_quartile,median,"
            "upper_quartile,maximum");
  // Year 0 is the initial map for every member; the protected cell 1
  // counts for its region and cell 8 for none.
  EXPECT_EQ(lines[1], "2000,0,0,0,3,6.0000,6.0000,6.0000,6.0000,6.0000,6.0000");
  EXPECT_EQ(lines[5], "2001,1,0,1,3,12.0000,10.0000,10.0000,10.0000,11.0000,12.0000");
  // Year 2, cells of the members: type 0 {3, 2, 2}, type 1 {5, 7, 7},
  // type 2 {3, 2, 2}. With x_0 <= x_1 <= x_2 the lower quartile is
  // x_0 + (x_1 - x_0) / 2 and the upper x_1 + (x_2 - x_1) / 2; times 2.
  EXPECT_EQ(lines[7], "2002,2,0,0,3,4.5000,4.0000,4.0000,4.0000,5.0000,6.0000");
  EXPECT_EQ(lines[8], "2002,2,0,1,3,13.1000,10.0000,12.0000,14.0000,14.0000,14.0000");
  EXPECT_EQ(lines[9], "2002,2,0,2,3,4.4000,4.0000,4.0000,4.0000,5.0000,6.0000");
}

TEST(FiveNumbers, InterpolateLinearlyBetweenOrderStatistics) {
  struct Case {
    std::vector<double> values;
    std::array<double, 5> expected;
  };
  const Case cases[] = {
      {{7}, {7, 7, 7, 7, 7}},
      {{4, 1}, {1, 1.75, 2.5, 3.25, 4}},
      {{3, 1, 2, 4, 5}, {1, 2, 3, 4, 5}},
      {{10, 0, 30, 20}, {0, 7.5, 15, 22.5, 30}},
  };
  for (const Case& c : cases) EXPECT_EQ(Five_numbers(c.values), c.expected);
  EXPECT_TRUE(std::isnan(Five_numbers({})[2]));
}

TEST_F(EnsembleSummaryTest, PairwiseKappaAndFigureOfMeritAreWorkedOutByHand) {
  EnsembleSummary summary(Plan());
  for (int k = 0; k < 3; ++k) summary.Add({k, Member(k)});
  summary.Write();
  // Over the 11 cells with data. Members 0 and 1 agree on 9: P(o) = 99/121,
  // margins (3, 5, 3) and (2, 7, 2) give P(e) = 47/121, Kappa = 52/74.
  // Members 0 and 2 agree on 7: Kappa = 30/74. Members 1 and 2 agree on 9,
  // margins (2, 7, 2) both: P(e) = 57/121, Kappa = 42/64. Member 0 changes
  // nothing, so its pairs have no hit: figure of merit 0; members 1 and 2
  // share the changes of cells 0 and 6, and 2 alone changes 5 and 10:
  // 2 hits of 4 changed cells.
  EXPECT_EQ(Read_file("out/agreement.csv"),
            "member_a,member_b,agreement,kappa,figure_of_merit\n"
            "0,1,0.818182,0.702703,0.000000\n"
            "0,2,0.636364,0.405405,0.000000\n"
            "1,2,0.818182,0.656250,0.500000\n");
}

TEST_F(EnsembleSummaryTest, EveryYearKeepsTheMapsOfEachYear) {
  EnsembleSummary summary(Plan("out", true));
  for (int k = 0; k < 3; ++k) summary.Add({k, Member(k)});
  summary.Write();
  EXPECT_EQ(summary.Kept_years(), (std::vector<int>{1, 2}));
  const std::vector<std::string> changed = Values(Read_file("out/change_frequency.1"));
  EXPECT_EQ(changed[0], "   0.333333");
  EXPECT_EQ(changed[6], "   0.000000");
  EXPECT_EQ(Read_file("out/entropy.2"), [] {
    EnsembleSummary last_only(Plan("last"));
    for (int k = 0; k < 3; ++k) last_only.Add({k, Member(k)});
    last_only.Write();
    return Read_file("last/entropy.2");
  }());
}

TEST_F(EnsembleSummaryTest, TheFilesDependOnlyOnWhichMembersWereAdded) {
  EnsembleSummary in_order(Plan("in-order", true));
  for (int k : {0, 1, 2}) in_order.Add({k, Member(k)});
  in_order.Write();

  EnsembleSummary shuffled(Plan("shuffled", true));
  for (int k : {2, 0, 1}) shuffled.Add({k, Member(k)});
  shuffled.Write();

  // Two processes, one with members 2 and 0, the other with member 1.
  EnsembleSummary first_half(Plan("merged", true)), second_half(Plan("merged", true));
  first_half.Add({2, Member(2)});
  first_half.Add({0, Member(0)});
  second_half.Add({1, Member(1)});
  second_half.Merge(first_half.Pack());
  second_half.Write();

  const auto expected = Files(in_order, "in-order");
  EXPECT_EQ(expected.size(), 2u * (3 + 2) + 2);  // per year 3 types, change, entropy; 2 tables
  EXPECT_EQ(Files(shuffled, "shuffled"), expected);
  EXPECT_EQ(Files(second_half, "merged"), expected);
}

TEST_F(EnsembleSummaryTest, AMemberThatCannotBeReadChangesNothing) {
  Write_file(Member(1) / "cov_all.2", "ncols 4\n");  // cut short
  EnsembleSummary summary(Plan("broken"));
  summary.Add({0, Member(0)});
  EXPECT_THROW(summary.Add({1, Member(1)}), std::runtime_error);
  EXPECT_THROW(summary.Add({0, Member(0)}), std::runtime_error);  // twice
  summary.Add({2, Member(2)});
  EXPECT_EQ(summary.Members(), 2);
  summary.Write();

  EnsembleSummary without(Plan("without"));
  without.Add({0, Member(0)});
  without.Add({2, Member(2)});
  without.Write();
  EXPECT_EQ(Files(summary, "broken"), Files(without, "without"));
}

TEST_F(EnsembleSummaryTest, MergeRefusesBytesOfAnotherEnsembleAndMembersTwice) {
  EnsembleSummary summary(Plan()), other(Plan());
  summary.Add({0, Member(0)});
  other.Add({0, Member(0)});
  const std::string packed = other.Pack();
  EXPECT_THROW(summary.Merge(packed), std::runtime_error);  // member 0 twice
  EXPECT_THROW(summary.Merge(packed.substr(0, packed.size() - 1)), std::runtime_error);
  EXPECT_THROW(summary.Merge("not a summary"), std::runtime_error);
  EnsembleSummary every_year(Plan("every", true));
  EXPECT_THROW(summary.Merge(every_year.Pack()), std::runtime_error);  // other years kept
  EXPECT_EQ(summary.Members(), 1);
}

TEST_F(EnsembleSummaryTest, NoMemberWritesNothing) {
  EnsembleSummary summary(Plan());
  summary.Write();
  EXPECT_TRUE(summary.Written().empty());
  EXPECT_FALSE(fs::exists("out/areas.csv"));
}

}  // namespace
}  // namespace tervano::ensemble
