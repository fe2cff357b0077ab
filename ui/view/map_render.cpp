/*
 * Turns grids of cell values into images of one pixel per cell, and lays such an image out as a
 * finished picture with title, legend and scale bar. The three renderers start from a transparent
 * image and paint only cells that have data, so gaps stay see-through. They leave the cell area at
 * 0, and the legend then counts cells until a caller sets an area and its unit. Legend texts, ramp
 * colours and scale bars come from free functions without shared state, so a widget and an
 * exported picture can show the same figures.
 */
#include "map_render.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace tervano {

namespace {

// Key colours of matplotlib's viridis at 0, 1/8, ... 1.
const std::array<QColor, 9> RAMP_KEYS = {
    QColor(0x44, 0x01, 0x54), QColor(0x47, 0x2d, 0x7b), QColor(0x3b, 0x52, 0x8b),
    QColor(0x2c, 0x72, 0x8e), QColor(0x21, 0x91, 0x8c), QColor(0x28, 0xae, 0x80),
    QColor(0x5e, 0xc9, 0x62), QColor(0xad, 0xdc, 0x30), QColor(0xfd, 0xe7, 0x25)};

// Paul Tol's "muted" scheme, for kinds of change.
const std::array<QColor, 9> CHANGE_COLOURS = {
    QColor(0xCC, 0x66, 0x77), QColor(0x33, 0x22, 0x88), QColor(0xDD, 0xCC, 0x77),
    QColor(0x11, 0x77, 0x33), QColor(0x88, 0xCC, 0xEE), QColor(0x88, 0x22, 0x55),
    QColor(0x44, 0xAA, 0x99), QColor(0x99, 0x99, 0x33), QColor(0xAA, 0x44, 0x99)};
// Shared by the kinds of change that rank below the nine with colours of their own.
const QColor OTHER_CHANGES(0x44, 0x44, 0x44);
const QColor UNKNOWN_VALUE(0x00, 0x00, 0x00);

// At least one pixel each way, so that even an empty grid gives a valid image and not a null one.
// The fill is needed because a new QImage holds arbitrary pixels.
QImage Blank_image(const Map_grid& grid) {
  QImage image(std::max(grid.cols, 1), std::max(grid.rows, 1), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

QString Class_name(const std::vector<Cover_class>& classes, int type) {
  const Cover_class* c = Find_class(classes, type);
  return c ? c->name : QStringLiteral("value %1").arg(type);
}

// Rounds rather than truncates, so that a type stored as 2.9999 is still type 3.
int Rounded_type(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// The nine keys bound eight equal steps. For t = 0.3, at is 2.4, so the colour lies 0.4 of the way
// from key 2 to key 3, and red goes from 59 towards 44, giving 53.
QColor Ramp_colour(double t) {
  // Written as a negation so that NaN also ends here instead of reaching the index below.
  if (!(t > 0)) return RAMP_KEYS.front();
  // Returning here for 1 and above keeps i + 1 inside the array.
  if (t >= 1) return RAMP_KEYS.back();
  const double at = t * (RAMP_KEYS.size() - 1);
  const size_t i = static_cast<size_t>(at);
  const double f = at - i;
  const QColor& a = RAMP_KEYS[i];
  const QColor& b = RAMP_KEYS[i + 1];
  auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor Unchanged_colour() { return QColor(0xDD, 0xDD, 0xDD); }

Rendered_map Render_land_cover(const Map_grid& grid, const std::vector<Cover_class>& classes,
                               const QString& title) {
  Rendered_map map{Blank_image(grid), title, {}, std::nullopt, grid.cell_side, 0, {}};
  std::map<int, long> counts;
  for (int row = 0; row < grid.rows; ++row)
    for (int col = 0; col < grid.cols; ++col) {
      const double value = grid.At(row, col);
      if (Map_grid::Is_no_data(value)) continue;
      const int type = Rounded_type(value);
      ++counts[type];
      const Cover_class* c = Find_class(classes, type);
      map.image.setPixelColor(col, row, c ? c->colour : UNKNOWN_VALUE);
    }
  // counts[c.type] adds a zero for a class without cells, so that class is still listed. The zeros
  // belong to known classes and so do not show up in the loop over other values below.
  for (const Cover_class& c : classes) map.legend.push_back({c.colour, c.name, counts[c.type]});
  for (const auto& [type, cells] : counts)
    if (!Find_class(classes, type))
      map.legend.push_back({UNKNOWN_VALUE, QStringLiteral("value %1").arg(type), cells});
  return map;
}

// Takes the range from the finite values with data, unless a scale is given; a common scale makes
// the colours of several maps comparable.
Rendered_map Render_continuous(const Map_grid& grid, const QString& title,
                               std::optional<Ramp_scale> scale) {
  Rendered_map map{Blank_image(grid), title, {}, Ramp_scale{}, grid.cell_side, 0, {}};
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (double value : grid.values)
    if (!Map_grid::Is_no_data(value) && std::isfinite(value)) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  // Without a single usable value, low is still infinity and high minus infinity; both become 0 so
  // that the scale has finite ends.
  if (low > high) low = high = 0;
  if (scale) {
    low = scale->low;
    high = scale->high;
  }
  map.ramp = Ramp_scale{low, high};
  // A flat map would divide by zero. With a span of 1, a map of nothing but 7 gives (7 - 7) / 1 =
  // 0, the lowest colour.
  const double span = high > low ? high - low : 1;
  for (int row = 0; row < grid.rows; ++row)
    for (int col = 0; col < grid.cols; ++col) {
      const double value = grid.At(row, col);
      if (Map_grid::Is_no_data(value) || !std::isfinite(value)) continue;
      map.image.setPixelColor(col, row, Ramp_colour((value - low) / span));
    }
  return map;
}

Rendered_map Render_change(const Map_grid& from, const Map_grid& to,
                           const std::vector<Cover_class>& classes, const QString& title) {
  Rendered_map map{Blank_image(to), title, {}, std::nullopt, to.cell_side, 0, {}};
  // Cells can only be paired between grids of equal size; otherwise the result is a transparent
  // image with an empty legend.
  if (from.rows != to.rows || from.cols != to.cols) return map;
  std::map<std::pair<int, int>, long> changes;
  long unchanged = 0;
  // Visits the cells that have data in both maps. It runs twice, first to count and then to paint,
  // because a colour depends on the final ranking of the counts.
  auto each_cell = [&](auto&& visit) {
    for (int row = 0; row < to.rows; ++row)
      for (int col = 0; col < to.cols; ++col) {
        const double a = from.At(row, col), b = to.At(row, col);
        if (Map_grid::Is_no_data(a) || Map_grid::Is_no_data(b)) continue;
        visit(row, col, Rounded_type(a), Rounded_type(b));
      }
  };
  each_cell([&](int, int, int a, int b) {
    if (a == b)
      ++unchanged;
    else
      ++changes[{a, b}];
  });
  // The most frequent kinds of change get colours of their own.
  std::vector<std::pair<std::pair<int, int>, long>> ranked(changes.begin(), changes.end());
  // Equal counts keep the map's order, by from type and then to type, so the same pair of maps
  // gets the same colours each time.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& x, const auto& y) { return x.second > y.second; });
  std::map<std::pair<int, int>, QColor> colour_of;
  long other_cells = 0;
  for (size_t i = 0; i < ranked.size(); ++i) {
    const auto& [kind, cells] = ranked[i];
    if (i < CHANGE_COLOURS.size()) {
      colour_of[kind] = CHANGE_COLOURS[i];
      map.legend.push_back({CHANGE_COLOURS[i],
                            Class_name(classes, kind.first) + QString::fromUtf8(" \u2192 ") +
                                Class_name(classes, kind.second),
                            cells});
    } else {
      colour_of[kind] = OTHER_CHANGES;
      other_cells += cells;
    }
  }
  if (other_cells > 0) map.legend.push_back({OTHER_CHANGES, "other changes", other_cells});
  map.legend.push_back({Unchanged_colour(), "unchanged", unchanged});
  each_cell([&](int row, int col, int a, int b) {
    // Both passes visit the same cells, so each changed pair already has its colour and the lookup
    // adds no entry.
    map.image.setPixelColor(col, row, a == b ? Unchanged_colour() : colour_of[{a, b}]);
  });
  return map;
}

namespace {

// As many decimals as the cell area has, at most two: areas are whole
// multiples of it.
int Area_decimals(double cell_area) {
  // A cell area of 4 needs no decimals, 0.5 needs one (5 is whole) and 0.25 needs two. The
  // tolerance absorbs binary rounding, as decimal fractions are rarely exact.
  for (int decimals = 0; decimals < 2; ++decimals) {
    const double scaled = cell_area * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, scaled)) return decimals;
  }
  return 2;
}

}  // namespace

// With 20 cells of 0.25 ha in a legend of 44 cells this gives "5.00 ha, 45.5 %". The total
// includes the lines for other changes and unchanged cells, so the shares add up to about 100.
QString Legend_text(const Rendered_map& map, const Legend_entry& entry) {
  long total = 0;
  for (const Legend_entry& each : map.legend) total += each.cells;
  const QString amount =
      map.cell_area > 0
          ? QStringLiteral("%1 %2").arg(
                QString::number(entry.cells * map.cell_area, 'f', Area_decimals(map.cell_area)),
                map.area_unit)
          : QStringLiteral("%1 cells").arg(entry.cells);
  const QString share =
      total > 0 ? QString::number(100.0 * entry.cells / total, 'f', 1) + " %" : QString("-");
  // All three texts go in with one call, so a "%1" within a label is not taken for a placeholder.
  return QStringLiteral("%1  %2, %3").arg(entry.label, amount, share);
}

// For 730 the power is 100 and 5 * 100 fits, giving 500; for 1500 the power is 1000, where 5 and 2
// are too long, giving 1000.
double Scale_bar_length(double longest) {
  if (!(longest > 0)) return 0;
  const double power = std::pow(10.0, std::floor(std::log10(longest)));
  for (double step : {5.0, 2.0, 1.0})
    if (step * power <= longest) return step * power;
  // Reached only when rounding in the logarithm or the power puts the power itself just above the
  // longest length.
  return power;
}

QString Distance_text(double metres) {
  if (metres >= 1000) return QStringLiteral("%1 km").arg(metres / 1000);
  return QStringLiteral("%1 m").arg(metres);
}

namespace {

constexpr int MARGIN = 12;
constexpr int SWATCH = 14;

QString Number_text(double value) { return QString::number(value, 'g', 4); }

int Legend_width(const Rendered_map& map, const QFontMetrics& metrics) {
  int width = metrics.horizontalAdvance("0000000");
  for (const Legend_entry& entry : map.legend)
    width = std::max(width, SWATCH + 6 + metrics.horizontalAdvance(Legend_text(map, entry)));
  if (map.ramp) width = std::max(width, 24 + 6 + metrics.horizontalAdvance("-0.0000e+00"));
  return width;
}

// The entries run downwards and the ramp, if there is one, starts below the last of them.
void Draw_legend(QPainter& painter, const Rendered_map& map, QPoint at, int ramp_height) {
  const QFontMetrics metrics = painter.fontMetrics();
  const int line = std::max(SWATCH + 4, metrics.height());
  int y = at.y();
  for (const Legend_entry& entry : map.legend) {
    painter.fillRect(at.x(), y, SWATCH, SWATCH, entry.colour);
    painter.setPen(Qt::black);
    painter.drawRect(at.x(), y, SWATCH, SWATCH);
    painter.drawText(at.x() + SWATCH + 6, y + SWATCH - 2, Legend_text(map, entry));
    y += line;
  }
  if (!map.ramp) return;
  const QRect bar(at.x(), y, 24, std::max(ramp_height, 60));
  // Runs from bottom to top, so that the low end lies beside the low label. The stops sit exactly
  // on the key colours, and the gradient between them matches Ramp_colour.
  QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
  for (int i = 0; i <= 8; ++i) gradient.setColorAt(i / 8.0, Ramp_colour(i / 8.0));
  painter.fillRect(bar, gradient);
  painter.setPen(Qt::black);
  painter.drawRect(bar);
  painter.drawText(bar.right() + 6, bar.top() + metrics.ascent(), Number_text(map.ramp->high));
  painter.drawText(bar.right() + 6, bar.bottom(), Number_text(map.ramp->low));
}

}  // namespace

// At 10 metres a pixel on a map 600 pixels wide, a third is 2000 metres, so the bar is 200 pixels
// long and reads "2 km".
Scale_bar Scale_bar_for(double units_per_pixel, int map_width) {
  if (!(units_per_pixel > 0)) return {};
  const double length = Scale_bar_length(units_per_pixel * map_width / 3);
  return {static_cast<int>(std::lround(length / units_per_pixel)), Distance_text(length)};
}

void Draw_scale_bar(QPainter& painter, const Scale_bar& bar, QPoint at) {
  if (bar.pixels <= 0) return;
  painter.setPen(QPen(Qt::black, 1));
  painter.fillRect(at.x(), at.y(), bar.pixels / 2, 5, Qt::black);
  // The white half takes the odd pixel: a bar of 101 is 50 black and 51 white, leaving no gap
  // before the frame.
  painter.fillRect(at.x() + bar.pixels / 2, at.y(), bar.pixels - bar.pixels / 2, 5, Qt::white);
  painter.drawRect(at.x(), at.y(), bar.pixels, 5);
  painter.drawText(at.x() + bar.pixels + 6, at.y() + 7, bar.label);
}

// Measures the texts first, since the size of the picture depends on them, and then paints from
// top to bottom.
QImage Compose_map_picture(const Rendered_map& map, int pixels_per_cell) {
  pixels_per_cell = std::max(pixels_per_cell, 1);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  QFont title_font = font;
  title_font.setPixelSize(15);
  title_font.setBold(true);
  const QFontMetrics metrics(font), title_metrics(title_font);

  const QSize cells = map.image.size() * pixels_per_cell;
  const int title_height = title_metrics.height() + 8;
  const int legend_width = Legend_width(map, metrics);
  const int width = MARGIN + cells.width() + MARGIN + legend_width + MARGIN;
  // The 80 pixels beyond the entries leave room for the ramp at its least height of 60, even when
  // the map itself is very low.
  const int legend_height = static_cast<int>(map.legend.size()) * (SWATCH + 4) + 80;
  const int height =
      MARGIN + title_height + std::max(cells.height(), legend_height) + 14 + 20 + MARGIN;

  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setFont(title_font);
  painter.setPen(Qt::black);
  painter.drawText(MARGIN, MARGIN + title_metrics.ascent(), map.title);
  painter.setFont(font);

  const QRect cells_rect(QPoint(MARGIN, MARGIN + title_height), cells);
  // Scaled without smoothing, the painter's default, so cells stay sharp squares and no blended
  // colours appear that the legend lacks.
  painter.drawImage(cells_rect, map.image);
  painter.setPen(QColor(0x80, 0x80, 0x80));
  // An outline reaches one pixel beyond its rectangle's size, so this adjustment puts the frame
  // just outside the cells on all four sides.
  painter.drawRect(cells_rect.adjusted(-1, -1, 0, 0));
  Draw_legend(painter, map, QPoint(cells_rect.right() + MARGIN + 1, cells_rect.top()),
              cells.height() / 2);
  if (map.cell_side > 0)
    Draw_scale_bar(painter, Scale_bar_for(map.cell_side / pixels_per_cell, cells.width()),
                   QPoint(MARGIN, cells_rect.bottom() + 14));
  return picture;
}

}  // namespace tervano
