/*
 * Shows a run's validation figures in two read-only tables under a line that names their source.
 * The constructor builds the empty widgets once; Show_run can then be called for one directory
 * after another, each call clearing the tables before it fills them from what Find_validation
 * returns.
 */
#include "validation_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "validation.h"

namespace tervano {

Validation_view::Validation_view(QWidget* parent) : QWidget(parent) {
  source_ = new QLabel(this);
  // A file name with markup in it is shown literally.
  source_->setTextFormat(Qt::PlainText);
  measures_ = new QTableWidget(this);
  measures_->setObjectName("validationMeasures");
  measures_->setColumnCount(2);
  measures_->setHorizontalHeaderLabels({"measure", "value"});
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

bool Validation_view::Show_run(const QString& directory) {
  const std::optional<Validation_figures> figures = Find_validation(directory);
  // Cleared before the result is checked, so that a folder without one does not keep the last
  // run's figures.
  measures_->setRowCount(0);
  per_type_->setRowCount(0);
  per_type_->setColumnCount(0);
  if (!figures) {
    source_->setText("No validation result in this folder (tervano-validate writes one).");
    return false;
  }
  source_->setText("From " + figures->file);
  measures_->setRowCount(static_cast<int>(figures->measures.size()));
  for (int row = 0; row < measures_->rowCount(); ++row) {
    // The table takes ownership of the item. The row must exist already, as setItem ignores
    // positions outside the table.
    measures_->setItem(row, 0, new QTableWidgetItem(figures->measures[row].first));
    measures_->setItem(row, 1, new QTableWidgetItem(figures->measures[row].second));
  }
  per_type_->setColumnCount(static_cast<int>(figures->per_type_columns.size()));
  // Labels reach only columns that exist, hence after setColumnCount.
  per_type_->setHorizontalHeaderLabels(figures->per_type_columns);
  per_type_->setRowCount(static_cast<int>(figures->per_type_rows.size()));
  for (int row = 0; row < per_type_->rowCount(); ++row)
    for (int col = 0; col < per_type_->columnCount(); ++col)
      per_type_->setItem(row, col, new QTableWidgetItem(figures->per_type_rows[row][col]));
  // Widths come from the contents, so this follows the filling.
  measures_->resizeColumnsToContents();
  per_type_->resizeColumnsToContents();
  return true;
}

}  // namespace tervano
