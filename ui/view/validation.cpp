#include "validation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tervano {

namespace {

QString Value_text(const QJsonValue& value) {
  if (value.isDouble()) return QString::number(value.toDouble(), 'g', 6);
  if (value.isString()) return value.toString();
  if (value.isBool()) return value.toBool() ? "true" : "false";
  if (value.isNull()) return "";
  return QString::fromUtf8(value.isArray()
                               ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                               : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

}  // namespace

std::optional<Validation_figures> Read_validation(const QString& file) {
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(input.readAll());
  if (!document.isObject() || !document.object().value("measures").isObject()) return std::nullopt;
  Validation_figures figures;
  figures.file = QFileInfo(file).fileName();
  const QJsonObject measures = document.object().value("measures").toObject();
  for (auto at = measures.begin(); at != measures.end(); ++at)
    figures.measures.emplace_back(at.key(), Value_text(at.value()));
  for (const QJsonValue& row : document.object().value("per_type").toArray()) {
    const QJsonObject entry = row.toObject();
    for (auto at = entry.begin(); at != entry.end(); ++at)
      if (!figures.per_type_columns.contains(at.key())) figures.per_type_columns << at.key();
  }
  for (const QJsonValue& row : document.object().value("per_type").toArray()) {
    QStringList cells;
    for (const QString& column : figures.per_type_columns)
      cells << Value_text(row.toObject().value(column));
    figures.per_type_rows.push_back(cells);
  }
  return figures;
}

std::optional<Validation_figures> Find_validation(const QString& directory) {
  const QDir dir(directory);
  if (dir.exists("validation.json"))
    if (auto figures = Read_validation(dir.filePath("validation.json"))) return figures;
  for (const QString& name : dir.entryList({"*.json"}, QDir::Files, QDir::Name))
    if (auto figures = Read_validation(dir.filePath(name))) return figures;
  return std::nullopt;
}

}  // namespace tervano
