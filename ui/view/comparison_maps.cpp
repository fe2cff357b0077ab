/*
 * Loads land-cover maps and derives from a pair the change map and the validation figures. Both
 * readers go through Read, which keeps the same cells twice: as codes, for comparing, and as a
 * grid, for drawing. A caller asks Size_mismatch first, then Comparison_classes, whose list gives
 * the change map and the figures the same names.
 */
#include "comparison_maps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <set>
#include <stdexcept>

#include "cover_map_files.h"

namespace tervano {

namespace {

// `shape` supplies rows and columns for a file without a header. Any standard exception of the
// reader becomes its text in `error`; on success `error` is left as it was.
std::optional<Compared_map> Read(const QString& file, const gis::HeaderlessShape& shape,
                                 QString& error) {
  Compared_map map;
  try {
    map.codes = gis::Read_cover_map(QFile::encodeName(file).toStdString(), shape);
  } catch (const std::exception& e) {
    error = QString::fromStdString(e.what());
    return std::nullopt;
  }
  map.file = file;
  map.grid.rows = map.codes.rows;
  map.grid.cols = map.codes.cols;
  map.grid.values.assign(map.codes.cells.begin(), map.codes.cells.end());
  return map;
}

}  // namespace

std::optional<Compared_map> Read_run_map(const Run_results& run, int year, QString& error) {
  const auto shape = [&run]() -> std::optional<gis::GridShape> {
    // Without a log, or with one that has no rows, there is no shape to offer.
    if (!run.Log() || run.Log()->nrows < 1) return std::nullopt;
    return gis::GridShape{run.Log()->nrows, run.Log()->ncols};
  };
  const QString file = run.File_path(run.File_name(Map_kind::land_cover, year));
  std::optional<Compared_map> map = Read(file, shape, error);
  if (!map) return std::nullopt;
  map->title = QStringLiteral("Land cover %1").arg(run.Year_label(year));
  // Read fills just rows, columns and values; cell size and corner come from the log, and without
  // one keep their defaults.
  if (run.Log()) {
    map->grid.cell_side = run.Log()->gridsize;
    map->grid.xll = run.Log()->xll;
    map->grid.yll = run.Log()->yll;
  }
  return map;
}

std::optional<Compared_map> Read_map_file(const QString& file, QString& error) {
  // No log belongs to a single file, so there is no shape to pass.
  std::optional<Compared_map> map = Read(file, nullptr, error);
  if (map) map->title = QFileInfo(file).fileName();
  return map;
}

QString Size_mismatch(const Compared_map& left, const Compared_map& right) {
  // Both counts must agree: 100 by 200 and 200 by 100 differ despite equal numbers of cells.
  if (left.codes.rows == right.codes.rows && left.codes.cols == right.codes.cols) return {};
  return QStringLiteral(
             "The maps differ in size: %1 has %2 rows and %3 columns, %4 has %5 and %6. Compare "
             "maps of the same grid (resample one first).")
      .arg(left.title)
      .arg(left.codes.rows)
      .arg(left.codes.cols)
      .arg(right.title)
      .arg(right.codes.rows)
      .arg(right.codes.cols);
}

std::vector<Cover_class> Comparison_classes(const std::vector<Cover_class>& run_classes,
                                            const Compared_map& left, const Compared_map& right) {
  // The set sorts the codes and drops duplicates: run types 0, 1, 2 and maps holding 2 and 5 give
  // 0, 1, 2, 5, where 5 becomes "type 5". NO_DATA cells must not become a class.
  std::set<int> codes;
  for (const Cover_class& c : run_classes) codes.insert(c.type);
  for (const Compared_map* map : {&left, &right})
    for (const std::int32_t value : map->codes.cells)
      if (value != analysis::NO_DATA) codes.insert(value);
  return Classes_for(std::vector<int>(codes.begin(), codes.end()), run_classes);
}

Rendered_map Render_comparison_change(const Compared_map& left, const Compared_map& right,
                                      const std::vector<Cover_class>& classes) {
  return Render_change(left.grid, right.grid, classes,
                       QString::fromUtf8("Change %1 \u2192 %2").arg(left.title, right.title));
}

analysis::Validation Validate_pair(const Compared_map& left, const Compared_map& right,
                                   const std::vector<Cover_class>& classes) {
  analysis::ValidationMaps maps;
  maps.simulated = left.codes;
  maps.observed = right.codes;
  // The messages name the maps as the window does.
  maps.simulated_name = left.title.toStdString();
  maps.observed_name = right.title.toStdString();
  analysis::Validation v = analysis::Validate(maps, analysis::ValidationSettings{});
  // Names are keyed by type number, not by position in `classes`.
  for (const Cover_class& c : classes) v.names[c.type] = c.name.toStdString();
  return v;
}

}  // namespace tervano
