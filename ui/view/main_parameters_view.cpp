#include "main_parameters_view.h"

#include <QHeaderView>

#include "main_parameters.h"

namespace tervano {

Main_parameters_view::Main_parameters_view(QWidget* parent) : QTableWidget(parent) {
  setObjectName("mainParametersForm");
  setColumnCount(3);
  setHorizontalHeaderLabels({"line", "value", "meaning"});
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  setAlternatingRowColors(true);
}

void Main_parameters_view::Show_text(const QString& text) {
  const Labelled_main_file parameters = Label_main_parameters(text);
  setRowCount(0);
  const auto add_row = [this](const QString& line, const QString& value, const QString& meaning) {
    const int row = rowCount();
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(line));
    setItem(row, 1, new QTableWidgetItem(value));
    setItem(row, 2, new QTableWidgetItem(meaning));
  };
  for (const Labelled_value& v : parameters.values)
    add_row(QString::number(v.line), v.value, v.meaning);
  // What the run would refuse, at the line of its value; the end of the
  // file, last.
  for (const MainProblem& problem : parameters.problems)
    if (problem.kind != MainProblemKind::missing)
      add_row(
          problem.place.line > 0 ? QString::number(problem.place.line) : QString(), "",
          QString::fromStdString(problem.message) +
              (problem.kind == MainProblemKind::capacity ? ": beyond the largest study area" : ""));
  if (!parameters.complete) add_row("", "", "the file ends before every value is read");
  resizeColumnToContents(0);
  resizeColumnToContents(1);
}

}  // namespace tervano
