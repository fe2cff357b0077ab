/*
 * Lets the base canvas paint first, then covers the part right of the swipe line with the second
 * image at the same origin and zoom, so the two maps stay aligned.
 */
#include "swipe_canvas.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tervano {

Swipe_canvas::Swipe_canvas(QWidget* parent) : Map_canvas(parent) {}

void Swipe_canvas::Set_second_image(const QImage& image) {
  second_ = image;
  update();
}

void Swipe_canvas::Set_swipe(double fraction) {
  swipe_ = std::clamp(fraction, 0.0, 1.0);
  update();
}

int Swipe_canvas::Swipe_x() const { return static_cast<int>(std::lround(swipe_ * width())); }

void Swipe_canvas::paintEvent(QPaintEvent* event) {
  Map_canvas::paintEvent(event);
  if (second_.isNull()) return;
  QPainter painter(this);
  const QRect right_side(Swipe_x(), 0, width() - Swipe_x(), height());
  // The clip keeps the second map, its white backing and its frame off the first map. It is lifted
  // before the line is drawn, as the 2-pixel pen straddles the clip's edge.
  painter.setClipRect(right_side);
  painter.fillRect(right_side, QColor(0xF4, 0xF4, 0xF4));
  const QRectF target(Origin(), QSizeF(second_.width() * Zoom(), second_.height() * Zoom()));
  painter.fillRect(target, Qt::white);
  painter.drawImage(target, second_);
  painter.setPen(QColor(0x90, 0x90, 0x90));
  painter.drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
  painter.setClipping(false);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(Swipe_x(), 0, Swipe_x(), height());
}

}  // namespace tervano
