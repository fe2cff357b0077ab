// Pictures of the run's maps: land cover with its legend, continuous maps
// (probability, influence, age) on a colour ramp with its scale, and the
// change between two land-cover maps. One image pixel per cell.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <optional>
#include <vector>

#include "classes.h"
#include "map_grid.h"

namespace tervano {

struct Legend_entry {
  QColor colour;
  QString label;
  long cells = 0;
};

struct Ramp_scale {
  double low = 0;
  double high = 1;
};

struct Rendered_map {
  QImage image;  // one pixel per cell; cells without data are transparent
  QString title;
  std::vector<Legend_entry> legend;  // class maps
  std::optional<Ramp_scale> ramp;    // continuous maps
  double cell_side = 0;              // map units per cell, for the scale bar
  // The area of one cell in the unit of the demand, for the legend's
  // areas; 0 when unknown (the legend then counts cells).
  double cell_area = 0;
  QString area_unit;
};

// A legend line: the label, its area (or its cells without a cell area)
// and its share of all the cells the legend counts:
// "Forest  5.00 ha, 45.5 %".
QString Legend_text(const Rendered_map& map, const Legend_entry& entry);

// The colour of a value from 0 to 1 on a viridis-like ramp (dark blue to
// yellow), clamped at both ends.
QColor Ramp_colour(double t);

// The colour of cells that a change map shows as unchanged.
QColor Unchanged_colour();

// Land cover: each cell in its class colour; the legend lists every class
// with its number of cells, and any other value found as "value N".
Rendered_map Render_land_cover(const Map_grid& grid, const std::vector<Cover_class>& classes,
                               const QString& title);

// A continuous map on the ramp, from its smallest to its largest value, or
// over the given scale (values beyond it take the colour of its end).
Rendered_map Render_continuous(const Map_grid& grid, const QString& title,
                               std::optional<Ramp_scale> scale = std::nullopt);

// The change from one land-cover map to another: each kind of change (from
// class -> to class) in a colour of its own, the most frequent first;
// unchanged cells grey. Both maps have the same size.
Rendered_map Render_change(const Map_grid& from, const Map_grid& to,
                           const std::vector<Cover_class>& classes, const QString& title);

// A scale bar's length: 1, 2 or 5 times a power of ten, at most `longest`.
double Scale_bar_length(double longest);
// "500 m", "2 km".
QString Distance_text(double metres);

// A scale bar of a round length, at most a third of `map_width` pixels, for
// a map of `units_per_pixel` metres a pixel (none without: 0 pixels).
struct Scale_bar {
  int pixels = 0;
  QString label;  // "500 m"
};
Scale_bar Scale_bar_for(double units_per_pixel, int map_width);
// Draws it with its top left at `at`, the label to its right.
void Draw_scale_bar(QPainter& painter, const Scale_bar& bar, QPoint at);

// The map for a file or page: the cells at `pixels_per_cell`, the title
// above, the legend or ramp scale beside, the scale bar below.
QImage Compose_map_picture(const Rendered_map& map, int pixels_per_cell);

}  // namespace tervano
