// The coordinate system of a run's maps as the window names it: the name
// that the ".prj" sidecar beside the maps gives (ESRI or OGC WKT, read
// without GDAL), and whether it is geographic (degrees, not metres).
#pragma once

#include <QByteArray>
#include <QString>

namespace tervano {

struct Crs_description {
  QString file;  // the ".prj" read; "" when there is none
  QString name;  // "" when there is no file or it names no system
  bool geographic = false;

  // "CRS: SIRGAS 2000 / UTM zone 25S", "CRS: none (no cov_all.prj)".
  QString Text(const QString& expected_file) const;
};

// The name of the outermost system of a WKT text ("PROJCS[\"name\", ...").
Crs_description Describe_wkt(const QByteArray& wkt);

// The system of "<stem>.prj" ("cov_all.prj" for the maps "cov_all.N").
Crs_description Read_crs_beside(const QString& stem);

}  // namespace tervano
