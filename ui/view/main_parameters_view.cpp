#include "main_parameters_view.h"

#include <QHeaderView>
#include <algorithm>
#include <map>
#include <vector>

#include "main_file_edit.h"
#include "main_parameters.h"

namespace tervano {

namespace {

const QColor PROBLEM_COLOUR(180, 0, 0);

// The reader's problems of a text, by the value they are about (from 0;
// the values' count for the end of the file), in the reader's words.
std::map<int, QString> Problems_by_value(const Labelled_main_file& file) {
  std::map<int, QString> problems;
  for (const MainProblem& problem : file.problems) {
    QString message = QString::fromStdString(problem.message);
    if (problem.kind == MainProblemKind::capacity) message += ": beyond the largest study area";
    QString& at = problems[std::max(static_cast<int>(problem.place.number) - 1, 0)];
    at = at.isEmpty() ? message : at + "; " + message;
  }
  return problems;
}

std::map<int, QString> Problems_by_value(const QString& text) {
  return Problems_by_value(Label_main_parameters(text));
}

// The first problem of the edited text that the text before lacked.
QString New_problem(const std::map<int, QString>& before, const std::map<int, QString>& after) {
  for (const auto& [value, message] : after) {
    const auto was = before.find(value);
    if (was == before.end() || was->second != message) return message;
  }
  return {};
}

}  // namespace

Main_parameters_view::Main_parameters_view(QWidget* parent) : QTableWidget(parent) {
  setObjectName("mainParametersForm");
  setColumnCount(4);
  setHorizontalHeaderLabels({"line", "value", "meaning", "problem"});
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  setAlternatingRowColors(true);
  connect(this, &QTableWidget::itemChanged, this, &Main_parameters_view::Value_edited);
}

void Main_parameters_view::Add_row(const QString& line, const QString& value,
                                   const QString& meaning, const QString& problem, bool editable) {
  const int row = rowCount();
  insertRow(row);
  const QString texts[] = {line, value, meaning, problem};
  for (int column = 0; column < 4; ++column) {
    auto* item = new QTableWidgetItem(texts[column]);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (column == value_column && editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    setItem(row, column, item);
  }
  Mark_problem(row, problem);
}

// The value of a row with a problem is marked, the message beside it and
// on the value's tooltip (the form is often narrower than its message).
void Main_parameters_view::Mark_problem(int row, const QString& problem) {
  item(row, problem_column)->setText(problem);
  for (const int column : {value_column, problem_column}) {
    item(row, column)->setToolTip(problem);
    item(row, column)->setForeground(problem.isEmpty() ? palette().text() : QBrush(PROBLEM_COLOUR));
  }
  if (!problem.isEmpty()) setColumnHidden(problem_column, false);
}

void Main_parameters_view::Show_text(const QString& text) {
  text_ = text;
  filling_ = true;
  const Labelled_main_file parameters = Label_main_parameters(text);
  const std::map<int, QString> problems = Problems_by_value(parameters);
  setRowCount(0);
  // The column of problems shows only while there is one.
  setColumnHidden(problem_column, true);
  values_ = static_cast<int>(parameters.values.size());
  for (int row = 0; row < values_; ++row) {
    const Labelled_value& v = parameters.values[row];
    const auto problem = problems.find(row);
    Add_row(QString::number(v.line), v.value, v.meaning,
            problem == problems.end() ? QString() : problem->second, true);
  }
  if (!parameters.complete) {
    const auto problem = problems.find(values_);
    Add_row("", "", "the file ends before every value is read",
            problem == problems.end() ? QString() : problem->second, false);
  }
  resizeColumnToContents(line_column);
  resizeColumnToContents(value_column);
  filling_ = false;
}

QString Main_parameters_view::Problem_of(int row) const {
  const QTableWidgetItem* problem = item(row, problem_column);
  return problem == nullptr ? QString() : problem->text();
}

// The edit reaches the text only if the reader takes it; the rows then
// follow the text as the editor passes it back.
void Main_parameters_view::Value_edited(QTableWidgetItem* item) {
  if (filling_ || item->column() != value_column || item->row() >= values_) return;
  const int row = item->row();
  const std::optional<QString> edited = Replace_value(text_, row, item->text());
  if (!edited) {
    Refuse(row, "a value is one word, without blanks");
    return;
  }
  const QString problem = New_problem(Problems_by_value(text_), Problems_by_value(*edited));
  if (!problem.isEmpty()) {
    Refuse(row, problem);
    return;
  }
  text_ = *edited;
  emit Text_edited(text_);
}

void Main_parameters_view::Refuse(int row, const QString& message) {
  const QString before = Label_main_parameters(text_).values[static_cast<size_t>(row)].value;
  filling_ = true;
  item(row, value_column)->setText(before);
  Mark_problem(row, message);
  filling_ = false;
}

}  // namespace tervano
