// The maps of a comparison and what the pair gives: a year's land-cover
// map of a run folder, or a map file of any format GDAL reads (an observed
// map), each read as tervano-validate reads it; the change from one to
// the other; tervano-validate's figures for the pair.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "category_maps.h"
#include "classes.h"
#include "map_grid.h"
#include "map_render.h"
#include "run_results.h"
#include "validate.h"

namespace tervano {

struct Compared_map {
  analysis::CodeMap codes;  // the cells as tervano-validate reads them
  Map_grid grid;            // the same cells for drawing
  QString file;             // the file read
  QString title;            // "Land cover 2015", or the file's name
};

// The land-cover map of a run folder's year; a map without a header takes
// the shape of the folder's log. Nothing, and why in `error`, when the
// file cannot be read as a land-cover map.
std::optional<Compared_map> Read_run_map(const Run_results& run, int year, QString& error);
// A map file of any format, its first band holding land-cover codes.
std::optional<Compared_map> Read_map_file(const QString& file, QString& error);

// Why two maps cannot be laid over one another cell by cell; "" when they
// have the same rows and columns.
QString Size_mismatch(const Compared_map& left, const Compared_map& right);

// The classes of both maps: those of the run (names and colours), and the
// palette for codes the run does not know.
std::vector<Cover_class> Comparison_classes(const std::vector<Cover_class>& run_classes,
                                            const Compared_map& left, const Compared_map& right);

// The change from the left map to the right one, as the Map tab draws it.
Rendered_map Render_comparison_change(const Compared_map& left, const Compared_map& right,
                                      const std::vector<Cover_class>& classes);

// tervano-validate's figures for the pair, the left map taken as the
// simulated one and the right as the observed one; throws
// std::runtime_error with tervano-validate's message when they cannot be
// compared.
analysis::Validation Validate_pair(const Compared_map& left, const Compared_map& right,
                                   const std::vector<Cover_class>& classes);

}  // namespace tervano
