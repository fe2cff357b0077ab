/*
 * Turns the WKT text of a .prj file into a short description: the outermost system's name and
 * whether its keyword marks a geographic one. An absent or unreadable file leaves `file` empty,
 * which Text() reports differently from a file without a readable name.
 */
#include "crs_name.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tervano {

namespace {

// A .prj is a few hundred bytes; a larger file is no coordinate system.
constexpr qint64 LARGEST_PRJ = 64 * 1024;

}  // namespace

Crs_description Describe_wkt(const QByteArray& wkt) {
  Crs_description crs;
  // Anchored at the start, past an optional byte order mark, so in PROJCS["A",GEOGCS["B",...]] it
  // is A that is captured, not the nested B.
  static const QRegularExpression OUTERMOST(
      R"re(^\x{FEFF}?\s*([A-Za-z][A-Za-z0-9_]*)\s*[\[(]\s*"([^"]*)")re");
  const QRegularExpressionMatch match = OUTERMOST.match(QString::fromUtf8(wkt));
  if (!match.hasMatch()) return crs;
  const QString keyword = match.captured(1).toUpper();
  crs.name = match.captured(2).simplified();
  crs.geographic = keyword == "GEOGCS" || keyword == "GEOGCRS" || keyword == "GEODCRS" ||
                   keyword == "GEOGRAPHICCRS";
  return crs;
}

Crs_description Read_crs_beside(const QString& stem) {
  QFile file(stem + ".prj");
  if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return {};
  Crs_description crs = Describe_wkt(file.read(LARGEST_PRJ));
  crs.file = QFileInfo(file).fileName();
  return crs;
}

QString Crs_description::Text(const QString& expected_file) const {
  if (file.isEmpty()) return QStringLiteral("CRS: none (no %1)").arg(expected_file);
  if (name.isEmpty()) return QStringLiteral("CRS: %1 names none that can be read").arg(file);
  return "CRS: " + name;
}

}  // namespace tervano
