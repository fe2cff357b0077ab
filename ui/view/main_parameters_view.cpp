/*
 * Shows the labelled values of a "main.1" text as a read-only table with three columns, rebuilt in
 * full by each Show_text from what Label_main_parameters returns.
 */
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
  const Main_parameters parameters = Label_main_parameters(text);
  // The rows must exist before setItem can fill them. A text that ends early gets one extra row
  // for the notice: 20 values give 21 rows.
  setRowCount(static_cast<int>(parameters.values.size()) + (parameters.complete ? 0 : 1));
  for (int row = 0; row < static_cast<int>(parameters.values.size()); ++row) {
    const Labelled_value& v = parameters.values[row];
    // The table owns its items and deletes the one an assignment replaces, so repeated calls do
    // not pile them up.
    setItem(row, 0, new QTableWidgetItem(QString::number(v.line)));
    setItem(row, 1, new QTableWidgetItem(v.value));
    setItem(row, 2, new QTableWidgetItem(v.meaning));
  }
  if (!parameters.complete) {
    const int row = rowCount() - 1;
    // The two empty items overwrite what an earlier, longer text may have left in this row.
    setItem(row, 0, new QTableWidgetItem(""));
    setItem(row, 1, new QTableWidgetItem(""));
    setItem(row, 2, new QTableWidgetItem("the file ends before every value is read"));
  }
  // The last column stretches over the remaining width, so only the first two are fitted to their
  // content.
  resizeColumnToContents(0);
  resizeColumnToContents(1);
}

}  // namespace tervano
