// One map over another with a swipe: the first map left of a vertical
// line, the second right of it, both zoomed and panned as one.
#pragma once

#include "map_view.h"

namespace tervano {

class Swipe_canvas : public Map_canvas {
  Q_OBJECT
 public:
  explicit Swipe_canvas(QWidget* parent = nullptr);
  // The map shown right of the line; the same size as the first one.
  void Set_second_image(const QImage& image);
  // Where the line stands, from 0 (the left edge of the view: the second
  // map only) to 1 (the right edge: the first map only).
  void Set_swipe(double fraction);
  double Swipe() const { return swipe_; }
  // The x of the line in the widget.
  int Swipe_x() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage second_;
  double swipe_ = 0.5;
};

}  // namespace tervano
