/*
 * Shows a run directory's validation figures as a source line above two read-only tables. The
 * constructor builds the widgets once; Show_run looks up the result, clears what an earlier run
 * left and fills the tables again, so it can be called repeatedly. The figures arrive already
 * formatted, and the helpers only add alignment, tooltips and the joined texts.
 */
#include "validation_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "validation.h"

namespace tervano {

namespace {
// A heading and a row or two: the rest scrolls.
constexpr int TABLE_MINIMUM_HEIGHT = 60;
}  // namespace

Validation_view::Validation_view(QWidget* parent) : QWidget(parent) {
  source_ = new QLabel(this);
  source_->setObjectName("validationSource");
  source_->setTextFormat(Qt::PlainText);
  source_->setWordWrap(true);
  // Its lines keep their height; the tables below scroll.
  source_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    table->setMinimumHeight(TABLE_MINIMUM_HEIGHT);
  }
  auto* tables = new QSplitter(Qt::Vertical, this);
  // Together with the minimum height, this keeps a table from being dragged shut.
  tables->setChildrenCollapsible(false);
  tables->addWidget(measures_);
  tables->addWidget(per_type_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source_);
  layout->addWidget(tables, 1);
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

// "From validate.json: simulated cov_all.15 (2015), observed obs.tif; the
// years of the run that log.fil records (the run completed)."
QString Source_text(const Validation_figures& figures) {
  QString text = "From " + figures.file;
  if (!figures.maps.isEmpty()) text += ": " + figures.maps.join(", ");
  if (!figures.run.isEmpty())
    text += "; the years of the run that log.fil records (" + figures.run + ")";
  return text + ".";
}

// "Observed (%)".
QString Heading(const Shown_figure& column) {
  return column.unit.isEmpty() ? column.name : column.name + " (" + column.unit + ")";
}

}  // namespace

bool Validation_view::Show_run(const QString& directory) {
  const std::optional<Validation_figures> figures = Find_validation(directory);
  // Cleared before the result is checked, so that a folder without one does not go on showing the
  // last run's figures. The per-type columns go too, as they vary with the result.
  measures_->setRowCount(0);
  per_type_->setRowCount(0);
  per_type_->setColumnCount(0);
  if (!figures) {
    source_->setText("No validation result in this folder (tervano-validate writes one).");
    return false;
  }
  source_->setText(Source_text(*figures));
  // The row count comes first because setItem needs the cell to exist.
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
    // A column without a description shows its key as the tooltip instead.
    heading->setToolTip(column.meaning.isEmpty() ? column.key : column.meaning);
    per_type_->setHorizontalHeaderItem(col, heading);
  }
  // The cells are indexed without a check, which holds because Figures_of_validation gives each
  // row as many figures as there are columns.
  per_type_->setRowCount(static_cast<int>(figures->per_type_rows.size()));
  for (int row = 0; row < per_type_->rowCount(); ++row)
    for (int col = 0; col < per_type_->columnCount(); ++col)
      per_type_->setItem(row, col, Value_item(figures->per_type_rows[row][col]));
  // Columns before rows: the height of a wrapped text depends on the width of its column.
  measures_->resizeColumnsToContents();
  measures_->resizeRowsToContents();
  per_type_->resizeColumnsToContents();
  return true;
}

}  // namespace tervano
