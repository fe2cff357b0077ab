// Text cells of the CSV files the programs write: quoted where they must
// be, and never read by a spreadsheet as a formula.
#include "input/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tervano {
namespace {

TEST(CsvTextCell, QuotedWhereNeededAndGuardedAgainstFormulas) {
  const struct {
    std::string text;
    bool always_quoted;
    std::string cell;
  } cases[] = {
      {"Forest", false, "Forest"},
      {"Forest", true, "\"Forest\""},
      {"Crops, irrigated", false, "\"Crops, irrigated\""},
      {"the \"old\" town", false, "\"the \"\"old\"\" town\""},
      {"", false, ""},
      {"=HYPERLINK(\"http://x\",\"y\")", false, "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"=1+2", false, "'=1+2"},
      {"+1", false, "'+1"},
      {"-5 ha", false, "'-5 ha"},
      {"@SUM(A1)", true, "\"'@SUM(A1)\""},
      {"\tcmd", false, "'\tcmd"},
      {"a=b", false, "a=b"},
  };
  for (const auto& c : cases) {
    const std::string cell = Csv_text_cell(c.text, c.always_quoted);
    EXPECT_EQ(cell, c.cell) << c.text;
    // Read back as one field: the text, led by the guard where it has one.
    std::vector<std::string> fields;
    ASSERT_TRUE(Split_csv_fields(cell, fields)) << cell;
    ASSERT_EQ(fields.size(), 1u) << cell;
    EXPECT_EQ(fields[0], (cell.find('\'') == 0 || cell.find("\"'") == 0 ? "'" : "") + c.text)
        << cell;
  }
}

}  // namespace
}  // namespace tervano
