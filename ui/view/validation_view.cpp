#include "validation_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "validation.h"

namespace tervano {

Validation_view::Validation_view(QWidget* parent) : QWidget(parent) {
  source_ = new QLabel(this);
  source_->setObjectName("validationSource");
  source_->setTextFormat(Qt::PlainText);
  source_->setWordWrap(true);
  measures_ = new QTableWidget(this);
  measures_->setObjectName("validationMeasures");
  measures_->setColumnCount(4);
  measures_->setHorizontalHeaderLabels({"Measure", "Value", "Unit", "What it says"});
  measures_->setWordWrap(true);
  per_type_ = new QTableWidget(this);
  per_type_->setObjectName("validationPerType");
  for (QTableWidget* table : {measures_, per_type_}) {
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source_);
  layout->addWidget(measures_, 1);
  layout->addWidget(per_type_, 1);
}

namespace {

QTableWidgetItem* Value_item(const Shown_figure& figure) {
  auto* item = new QTableWidgetItem(figure.value);
  bool number = false;
  figure.value.toDouble(&number);
  if (number || figure.value.contains(','))
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (!figure.meaning.isEmpty()) item->setToolTip(figure.name + ": " + figure.meaning);
  return item;
}

// "Observed (%)".
QString Heading(const Shown_figure& column) {
  return column.unit.isEmpty() ? column.name : column.name + " (" + column.unit + ")";
}

}  // namespace

bool Validation_view::Show_run(const QString& directory) {
  const std::optional<Validation_figures> figures = Find_validation(directory);
  measures_->setRowCount(0);
  per_type_->setRowCount(0);
  per_type_->setColumnCount(0);
  if (!figures) {
    source_->setText("No validation result in this folder (tervano-validate writes one).");
    return false;
  }
  QString source = "From " + figures->file;
  if (!figures->maps.isEmpty()) source += ", which compares the\n" + figures->maps.join("\n");
  source_->setText(source);
  measures_->setRowCount(static_cast<int>(figures->measures.size()));
  for (int row = 0; row < measures_->rowCount(); ++row) {
    const Shown_figure& figure = figures->measures[row];
    auto* name = new QTableWidgetItem(figure.name);
    name->setToolTip(figure.key);
    measures_->setItem(row, 0, name);
    measures_->setItem(row, 1, Value_item(figure));
    measures_->setItem(row, 2, new QTableWidgetItem(figure.unit));
    measures_->setItem(row, 3, new QTableWidgetItem(figure.meaning));
  }
  per_type_->setColumnCount(static_cast<int>(figures->per_type_columns.size()));
  for (int col = 0; col < per_type_->columnCount(); ++col) {
    const Shown_figure& column = figures->per_type_columns[col];
    auto* heading = new QTableWidgetItem(Heading(column));
    heading->setToolTip(column.meaning.isEmpty() ? column.key : column.meaning);
    per_type_->setHorizontalHeaderItem(col, heading);
  }
  per_type_->setRowCount(static_cast<int>(figures->per_type_rows.size()));
  for (int row = 0; row < per_type_->rowCount(); ++row)
    for (int col = 0; col < per_type_->columnCount(); ++col)
      per_type_->setItem(row, col, Value_item(figures->per_type_rows[row][col]));
  measures_->resizeColumnsToContents();
  measures_->resizeRowsToContents();
  per_type_->resizeColumnsToContents();
  return true;
}

}  // namespace tervano
