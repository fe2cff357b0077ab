/*
 * Turns a JSON validation result into rows of text ready for display. Find_validation picks the
 * file in a directory and Read_validation decides whether it is a result at all, so a rejected
 * file just sends the search on to the next. Reading settles the order of the names with
 * In_figure_order and renders the values with Value_text, so measures and per type columns are
 * arranged by the same rule.
 */
#include "validation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace tervano {

namespace {

// The order in which tervano-validate documents its figures; JSON objects
// come back sorted by name, which reads worse. Others follow by name.
const QStringList FIGURE_ORDER = {"type",
                                  "cells",
                                  "observed_share",
                                  "simulated_share",
                                  "agreement",
                                  "disagreement",
                                  "quantity_disagreement",
                                  "allocation_disagreement",
                                  "exchange",
                                  "shift",
                                  "kappa",
                                  "misses",
                                  "hits",
                                  "wrong_hits",
                                  "false_alarms",
                                  "null_successes",
                                  "figure_of_merit",
                                  "producers_accuracy",
                                  "users_accuracy",
                                  "observed_agreement",
                                  "expected_transition_agreement",
                                  "max_transition_agreement",
                                  "kappa_simulation",
                                  "k_transition",
                                  "k_transloc",
                                  "weighted_window_fit",
                                  "window_k",
                                  "roc_auc",
                                  "roc_presence",
                                  "roc_absence",
                                  "gain_misses",
                                  "gain_hits",
                                  "gain_wrong_hits",
                                  "gain_false_alarms",
                                  "gain_figure_of_merit"};

// Names outside FIGURE_ORDER share one rank, so the stable sort leaves them behind the known ones
// in the order they came in: "agreement", "alpha", "kappa" becomes "agreement", "kappa", "alpha".
QStringList In_figure_order(QStringList names) {
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const auto rank = [](const QString& name) {
      const qsizetype at = FIGURE_ORDER.indexOf(name);
      // indexOf gives -1 for an unknown name, which would otherwise sort it to the front.
      return at < 0 ? FIGURE_ORDER.size() : at;
    };
    return rank(a) < rank(b);
  });
  return names;
}

QString Value_text(const QJsonValue& value) {
  // Six significant digits: 0.123456789 reads "0.123457".
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 6);
  if (value.isString()) return value.toString();
  if (value.isBool()) return value.toBool() ? "true" : "false";
  if (value.isNull()) return "undefined";
  return QString::fromUtf8(value.isArray()
                               ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                               : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

}  // namespace

std::optional<Validation_figures> Read_validation(const QString& file) {
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(input.readAll());
  // Text that is not JSON gives a document that is no object, so it ends here as well. An empty
  // "measures" object passes.
  if (!document.isObject() || !document.object().value("measures").isObject()) return std::nullopt;
  Validation_figures figures;
  figures.file = QFileInfo(file).fileName();
  const QJsonObject measures = document.object().value("measures").toObject();
  for (const QString& name : In_figure_order(measures.keys()))
    figures.measures.emplace_back(name, Value_text(measures.value(name)));
  // Rows may carry different keys, so the columns are gathered over all rows before any cell is
  // written. A missing "per_type" reads as an empty array and leaves columns and rows empty.
  for (const QJsonValue& row : document.object().value("per_type").toArray()) {
    const QJsonObject entry = row.toObject();
    for (auto at = entry.begin(); at != entry.end(); ++at)
      if (!figures.per_type_columns.contains(at.key())) figures.per_type_columns << at.key();
  }
  // Must come before the cells are filled, since each row follows this order.
  figures.per_type_columns = In_figure_order(figures.per_type_columns);
  for (const QJsonValue& row : document.object().value("per_type").toArray()) {
    // One cell per column, so a row is as long as the header and can be indexed by column.
    QStringList cells;
    for (const QString& column : figures.per_type_columns)
      cells << Value_text(row.toObject().value(column));
    figures.per_type_rows.push_back(cells);
  }
  return figures;
}

std::optional<Validation_figures> Find_validation(const QString& directory) {
  const QDir dir(directory);
  // A "validation.json" that turns out not to be a result does not end the search.
  if (dir.exists("validation.json"))
    if (auto figures = Read_validation(dir.filePath("validation.json"))) return figures;
  // Sorted by name, so that the pick does not depend on the order in which the file system lists
  // the files.
  for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name))
    if (auto figures = Read_validation(dir.filePath(name))) return figures;
  return std::nullopt;
}

}  // namespace tervano
