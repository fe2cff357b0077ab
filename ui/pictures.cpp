/*
 * Paints the program's images from formulas, so no image files are loaded here. Paint_cells walks
 * a grid, asks Cover_at for the cover type at each cell's centre and fills the cell with its
 * colour. Positions are relative to the picture, so the icon and the larger picture show the same
 * landscape at different sizes.
 */
#include "pictures.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace tervano {

namespace {

// Cover colours: water, built-up, forest, grassland, bare soil.
const std::array<QColor, 5> COVER_COLOURS = {QColor(58, 110, 165), QColor(196, 78, 62),
                                             QColor(38, 115, 56), QColor(146, 190, 92),
                                             QColor(214, 190, 132)};

// A smooth, repeatable field over the picture, from a few waves.
double Terrain(double x, double y) {
  // The weights add up to 1.03, so the value stays between -1.03 and 1.03.
  return std::sin(x * 5.1 + 0.7) * 0.45 + std::sin(y * 4.3 - 1.1) * 0.35 +
         std::sin((x + y) * 9.7) * 0.15 + std::sin((x - y) * 13.9 + 2.0) * 0.08;
}

// The cover type of the cell at relative position (x, y), both 0 to 1.
int Cover_at(double x, double y) {
  // The shore wavers between 0.11 and 0.25 of the width. Water is tested first and so wins over
  // the town and the terrain.
  const double coast = 0.18 + 0.07 * std::sin(y * 9.0);
  if (x < coast) return 0;
  const double dx = x - 0.42, dy = y - 0.55;
  // The factor 2.2 makes the town narrower than it is tall: at a limit of 0.025 it reaches about
  // 0.11 sideways and 0.16 up and down.
  const double town = dx * dx * 2.2 + dy * dy;
  // The angle term swings the limit between 0.013 and 0.037 five times around the centre, giving a
  // lobed outline.
  if (town < 0.025 + 0.012 * std::sin(std::atan2(dy, dx) * 5)) return 1;
  const double t = Terrain(x, y);
  if (t > 0.35) return 2;
  if (t > -0.35) return 3;
  return 4;
}

void Paint_cells(QPainter& painter, int width, int height, int cell) {
  for (int top = 0; top < height; top += cell)
    for (int left = 0; left < width; left += cell) {
      // Dividing by 2.0 keeps the half cell of odd sizes; with width 80 and cell 4 the first
      // centre is 2 / 80 = 0.025.
      const double x = (left + cell / 2.0) / width;
      const double y = (top + cell / 2.0) / height;
      painter.fillRect(left, top, cell, cell, COVER_COLOURS[Cover_at(x, y)]);
    }
}

}  // namespace

QPixmap Land_cover_picture(int width, int height) {
  QPixmap picture(width, height);
  QPainter painter(&picture);
  Paint_cells(painter, width, height, 4);
  // A faint cell grid, as the model sees the land.
  painter.setPen(QColor(0, 0, 0, 28));
  // Lines every 8 pixels over cells of 4, so a grid square encloses two by two cells.
  for (int x = 0; x < width; x += 8) painter.drawLine(x, 0, x, height);
  for (int y = 0; y < height; y += 8) painter.drawLine(0, y, width, y);
  painter.setPen(QColor(40, 40, 40));
  painter.drawRect(0, 0, width - 1, height - 1);
  return picture;
}

QPixmap Program_icon_pixmap(int size) {
  QPixmap icon(size, size);
  // A new pixmap's contents are undefined, and the margin around the cells is not painted later.
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  // Eight whole cells a side, centred: size 20 gives cells of 2, a side of 16 and a margin of 2.
  // Below 8 the cell stays at 1 and the picture is cropped.
  const int cell = std::max(1, size / 8);
  const int side = cell * 8;
  const int margin = (size - side) / 2;
  painter.translate(margin, margin);
  Paint_cells(painter, side, side, cell);
  painter.setPen(QPen(QColor(30, 30, 30), std::max(1, size / 32)));
  painter.drawRect(0, 0, side - 1, side - 1);
  return icon;
}

QIcon Program_icon() {
  QIcon icon;
  // Painted separately for each size, so the desktop need not scale one picture to fit.
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(Program_icon_pixmap(size));
  return icon;
}

QIcon Abort_glyph() {
  QPixmap glyph(16, 16);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(128, 0, 0), 1));
  painter.setBrush(QColor(210, 30, 30));
  painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
  painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
  return QIcon(glyph);
}

}  // namespace tervano
