/*
 * Turns a validation result in JSON into formatted figures. Find_validation picks a file in a
 * directory, Read_validation parses and checks it, and Figures_of_validation builds the tables
 * from the parsed object, so a caller that already holds the object can skip the file. The
 * descriptions from measures.h set a figure's name, unit and number format; a figure without one
 * goes by its key.
 */
#include "validation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "measures.h"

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

// Names not in the list share one rank past its end, so they land after the listed ones. The
// stable sort leaves them in the order they came in, which for JSON keys is by name.
QStringList In_figure_order(QStringList names) {
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const auto rank = [](const QString& name) {
      const qsizetype at = FIGURE_ORDER.indexOf(name);
      return at < 0 ? FIGURE_ORDER.size() : at;
    };
    return rank(a) < rank(b);
  });
  return names;
}

// A QJsonDocument has an array or an object at its root, hence the two branches; Value_text
// handles the simpler kinds before it gets here.
QString Json_text(const QJsonValue& value) {
  return QString::fromUtf8(value.isArray()
                               ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                               : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Null and absent values both read "undefined", so a row that lacks a column still gets a text.
// Only numbers reach the switch on the unit.
QString Value_text(const QJsonValue& value, const analysis::MeasureDescription* described) {
  if (value.isNull() || value.isUndefined()) return "undefined";
  if (value.isString()) return value.toString();
  if (value.isBool()) return value.toBool() ? "true" : "false";
  if (!value.isDouble()) return Json_text(value);
  const double number = value.toDouble();
  if (!described) return QString::number(number, 'g', 6);
  switch (described->unit) {
    case analysis::MeasureUnit::share:
      // Shares are stored as fractions: 0.75 becomes "75.00", and Unit_text supplies the "%".
      return QString::number(100 * number, 'f', 2);
    case analysis::MeasureUnit::cells:
      // The locale is fixed to English so that 10089 reads "10,089" whatever the user's settings.
      return QLocale(QLocale::English).toString(static_cast<qlonglong>(std::llround(number)));
    case analysis::MeasureUnit::index:
      return QString::number(number, 'f', 4);
    case analysis::MeasureUnit::parameter:
      return QString::number(number, 'g', 6);
  }
  return {};
}

QString Unit_text(const analysis::MeasureDescription* described) {
  if (!described) return {};
  switch (described->unit) {
    case analysis::MeasureUnit::share:
      return "%";
    case analysis::MeasureUnit::cells:
      return "cells";
    case analysis::MeasureUnit::index:
    case analysis::MeasureUnit::parameter:
      return {};
  }
  return {};
}

Shown_figure Figure(const QString& key, const QJsonValue& value,
                    const analysis::MeasureDescription* described) {
  // A string_view need not end in a null character, so its size is passed along.
  auto text = [](std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
  };
  return {key, described ? text(described->name) : key, Value_text(value, described),
          Unit_text(described), described ? text(described->meaning) : QString()};
}

// "simulated cov_all.15 (2015)", "observed obs.tif", "simulated
// cov_all.15 (not the logged run's: left from an earlier run)".
QString Map_line(const QString& role, const QJsonObject& map) {
  QString line = role + " " + map.value("file").toString();
  // A numeric year takes precedence over a note; with neither, the line is just the role and the
  // file.
  if (map.value("year").isDouble())
    line += QStringLiteral(" (%1)").arg(map.value("year").toInt());
  else if (map.value("note").isString())
    line += " (not the logged run's: left from an earlier run)";
  return line;
}

void Read_maps(const QJsonObject& maps, Validation_figures& figures) {
  // The order of the roles here is the order of the lines shown. An absent role, or one that is
  // not an object, becomes an empty object and is skipped. When several maps carry a run text, the
  // last one in this order is kept.
  for (const char* role : {"simulated", "observed", "initial", "probability"}) {
    const QJsonObject map = maps.value(role).toObject();
    if (map.isEmpty()) continue;
    figures.maps << Map_line(role, map);
    if (map.value("run").isString()) figures.run = map.value("run").toString();
  }
}

}  // namespace

std::optional<Validation_figures> Read_validation(const QString& file) {
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(input.readAll());
  // Text that does not parse gives a null document, which fails the first test. Requiring
  // "measures" to be an object is what lets Find_validation try arbitrary JSON files.
  if (!document.isObject() || !document.object().value("measures").isObject()) return std::nullopt;
  Validation_figures figures = Figures_of_validation(document.object());
  figures.file = QFileInfo(file).fileName();
  return figures;
}

// Leaves `file` empty, since the object does not know where it came from; Read_validation fills it
// in.
Validation_figures Figures_of_validation(const QJsonObject& result) {
  Validation_figures figures;
  Read_maps(result.value("maps").toObject(), figures);
  const QJsonObject measures = result.value("measures").toObject();
  for (const QString& name : In_figure_order(measures.keys()))
    figures.measures.push_back(
        Figure(name, measures.value(name), analysis::Describe_measure(name.toStdString())));
  // The columns are the union of the keys of all rows, as rows may differ: one with "type" and
  // "hits" and one with "type" and "misses" give three columns, sorted below to type, misses,
  // hits.
  QStringList columns;
  const QJsonArray rows = result.value("per_type").toArray();
  for (const QJsonValue& row : rows) {
    const QJsonObject entry = row.toObject();
    for (auto at = entry.begin(); at != entry.end(); ++at)
      if (!columns.contains(at.key())) columns << at.key();
  }
  // The name follows the type; the JSON's order is by key.
  columns = In_figure_order(columns);
  // "name" is not in FIGURE_ORDER and would sort among the last. Without a "type" column indexOf
  // gives -1, so the name goes to position 0.
  if (columns.removeAll("name") > 0) columns.insert(columns.indexOf("type") + 1, "name");
  // A heading needs only the name, unit and meaning; the empty value passed here comes out as
  // "undefined".
  for (const QString& column : columns)
    figures.per_type_columns.push_back(
        Figure(column, {}, analysis::Describe_type_measure(column.toStdString())));
  // Each row gets one cell per column, in column order, even where its object lacks the key; the
  // view indexes the rows by column and relies on this.
  for (const QJsonValue& row : rows) {
    std::vector<Shown_figure> cells;
    for (const QString& column : columns)
      cells.push_back(Figure(column, row.toObject().value(column),
                             analysis::Describe_type_measure(column.toStdString())));
    figures.per_type_rows.push_back(cells);
  }
  return figures;
}

std::optional<Validation_figures> Find_validation(const QString& directory) {
  const QDir dir(directory);
  // A file under a preferred name that cannot be read as a result does not end the search: the
  // next name is tried, then the other JSON files, sorted by name so that the choice is
  // repeatable.
  for (const char* name : {"validate.json", "validation.json"})
    if (dir.exists(name))
      if (auto figures = Read_validation(dir.filePath(name))) return figures;
  for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name))
    if (auto figures = Read_validation(dir.filePath(name))) return figures;
  return std::nullopt;
}

}  // namespace tervano
