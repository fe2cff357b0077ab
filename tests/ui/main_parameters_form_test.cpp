// The form of main.1 edits the file: one value changed in the text with
// every other byte kept, checked by the run's reader, followed by the
// editor and saved whole.
#include <QCoreApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <optional>

#include "controls.h"
#include "main_file_edit.h"
#include "main_parameters_view.h"
#include "window_fixture.h"

namespace tervano::testing {
namespace {

using MainFileEditTest = TempDirTest;

TEST_F(MainFileEditTest, ReplacesOneValueAndKeepsEveryOtherByte) {
  const struct {
    const char* text;
    int index;
    const char* value;
    std::optional<const char*> edited;
  } cases[] = {
      {"2 1 1 1\n3 4\n", 0, "3", "3 1 1 1\n3 4\n"},
      {"2 1 1 1\n3 4\n", 5, "40", "2 1 1 1\n3 40\n"},
      // Blanks, tabs, line ends and the words after the last value stay.
      {"  2\t1\r\n3   4 \n  notes\n", 3, "7", "  2\t1\r\n3   7 \n  notes\n"},
      {"\xEF\xBB\xBF"
       "2 1\n",
       0, "5",
       "\xEF\xBB\xBF"
       "5 1\n"},
      {"2000 2002\n", 1, "2010", "2000 2010\n"},
      // No such value, or not one value: nothing.
      {"2 1\n", 2, "5", std::nullopt},
      {"2 1\n", 0, "", std::nullopt},
      {"2 1\n", 0, "5 6", std::nullopt},
      {"2 1\n", 0, " 5", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<QString> edited =
        Replace_value(QString::fromLatin1(c.text), c.index, QString::fromLatin1(c.value));
    ASSERT_EQ(edited.has_value(), c.edited.has_value()) << c.text << " / " << c.index;
    if (edited) {
      EXPECT_EQ(edited->toLatin1().toStdString(), *c.edited) << c.index;
    }
  }
}

using MainParametersFormTest = WindowTest;

int Row_of(const QTableWidget& table, const QString& meaning) {
  for (int row = 0; row < table.rowCount(); ++row)
    if (table.item(row, Main_parameters_view::meaning_column)->text() == meaning) return row;
  return -1;
}

// A value the reader takes goes into the editor's text as one edit (undo
// takes it back) and "Save" writes main.1 whole; a value the form refuses
// stays out of the text with the reason beside it.
TEST_F(MainParametersFormTest, EditedValueReachesTheEditorAndSaveWritesIt) {
  Write_study_area();
  const std::string original = Read_file("main.1");
  Open_window();
  form_->MainParametersButton->click();
  Main_parameters_view& table = *form_->MainForm;
  const int last_year = Row_of(table, "last year");
  ASSERT_GE(last_year, 0);
  EXPECT_TRUE(table.isColumnHidden(Main_parameters_view::problem_column)) << "no problem yet";

  table.item(last_year, Main_parameters_view::value_column)->setText("2001");
  QCoreApplication::processEvents();
  std::string edited = original;
  edited.replace(edited.find("2000 2002"), 9, "2000 2001");
  EXPECT_EQ(form_->RichEdit1->toPlainText().toStdString(), edited);
  EXPECT_TRUE(form_->RichEdit1->Has_unsaved_edits());
  EXPECT_EQ(table.item(last_year, Main_parameters_view::value_column)->text(), "2001");
  EXPECT_EQ(Read_file("main.1"), original) << "nothing is written before Save";

  table.item(last_year, Main_parameters_view::value_column)->setText("20 01");
  QCoreApplication::processEvents();
  EXPECT_EQ(table.item(last_year, Main_parameters_view::value_column)->text(), "2001");
  EXPECT_EQ(table.Problem_of(last_year), "a value is one word, without blanks");
  EXPECT_FALSE(table.isColumnHidden(Main_parameters_view::problem_column));
  EXPECT_EQ(table.item(last_year, Main_parameters_view::value_column)->toolTip(),
            "a value is one word, without blanks");
  EXPECT_EQ(form_->RichEdit1->toPlainText().toStdString(), edited);

  form_->SaveButton->click();
  EXPECT_EQ(Read_file("main.1"), edited);
  EXPECT_FALSE(form_->RichEdit1->Has_unsaved_edits());
  EXPECT_EQ(closer_->seen, std::vector<std::string>{});
}

// The run's reader refuses a value: the field keeps its value, the
// reader's message stands beside it, and the text stays as it was.
TEST_F(MainParametersFormTest, ValueTheReaderRefusesStaysOutWithItsMessage) {
  Write_study_area();
  const std::string original = Read_file("main.1");
  const struct {
    const char* meaning;
    const char* value;
    const char* message;
  } cases[] = {
      {"rows of the grids", "x", "value 5 \"x\" is not an integer"},
      {"area of one cell (the demand's unit)", "0", "cellsize must be greater than 0"},
      {"rows of the grids", "3.5", "value 5 \"3.5\" is not an integer"},
      {"last year", "20 02", "a value is one word, without blanks"},
  };
  Open_window();
  form_->MainParametersButton->click();
  Main_parameters_view& table = *form_->MainForm;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const int row = Row_of(table, c.meaning);
    ASSERT_GE(row, 0) << c.meaning;
    const QString before = table.item(row, Main_parameters_view::value_column)->text();
    table.item(row, Main_parameters_view::value_column)->setText(c.value);
    QCoreApplication::processEvents();
    EXPECT_EQ(table.item(row, Main_parameters_view::value_column)->text(), before);
    EXPECT_EQ(table.Problem_of(row).toStdString(), c.message);
    EXPECT_EQ(form_->RichEdit1->toPlainText().toStdString(), original);
    EXPECT_FALSE(form_->RichEdit1->Has_unsaved_edits());
  }
  form_->SaveButton->click();
  EXPECT_EQ(Read_file("main.1"), original);
}

// A problem the text already has (typed in the editor) stands beside its
// value; an edit elsewhere that adds none is taken.
TEST_F(MainParametersFormTest, ProblemOfTheTextStaysBesideItsValueAndOtherEditsGoOn) {
  Write_study_area();
  Open_window();
  form_->MainParametersButton->click();
  std::string text = Read_file("main.1");
  text.replace(text.find("\n1\n"), 3, "\n0\n");  // the cell area
  form_->RichEdit1->setPlainText(QString::fromStdString(text));
  Main_parameters_view& table = *form_->MainForm;
  const int cellsize = Row_of(table, "area of one cell (the demand's unit)");
  const int last_year = Row_of(table, "last year");
  ASSERT_GE(cellsize, 0);
  ASSERT_GE(last_year, 0);
  EXPECT_EQ(table.Problem_of(cellsize), "cellsize must be greater than 0");

  table.item(last_year, Main_parameters_view::value_column)->setText("2001");
  QCoreApplication::processEvents();
  EXPECT_NE(form_->RichEdit1->toPlainText().indexOf("2000 2001"), -1);
  EXPECT_EQ(table.Problem_of(last_year), "");
  EXPECT_EQ(table.Problem_of(Row_of(table, "area of one cell (the demand's unit)")),
            "cellsize must be greater than 0");
}

TEST_F(MainParametersFormTest, UndoTakesTheFormsEditBack) {
  Write_study_area();
  const std::string original = Read_file("main.1");
  Open_window();
  form_->MainParametersButton->click();
  Main_parameters_view& table = *form_->MainForm;
  const int rows = Row_of(table, "rows of the grids");
  ASSERT_GE(rows, 0);
  table.item(rows, Main_parameters_view::value_column)->setText("30");
  QCoreApplication::processEvents();
  EXPECT_NE(form_->RichEdit1->toPlainText().toStdString(), original);
  form_->Undo1->trigger();
  EXPECT_EQ(form_->RichEdit1->toPlainText().toStdString(), original);
  EXPECT_EQ(table.item(rows, Main_parameters_view::value_column)->text(), "3");
  EXPECT_FALSE(form_->RichEdit1->Has_unsaved_edits());
}

}  // namespace
}  // namespace tervano::testing
