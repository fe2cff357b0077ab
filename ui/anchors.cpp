/*
 * Re-places the registered controls when the parent is resized, starting from the geometry stored
 * by Add and not the current one, so repeated resizing adds no drift.
 */
#include "anchors.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace tervano {

Anchors::Anchors(QWidget* parent, int form_width)
    : QObject(parent), parent_(parent), form_width_(form_width) {
  parent->installEventFilter(this);
}

void Anchors::Add(QWidget* control, Anchor anchor) {
  controls_.push_back({control, control->geometry(), anchor});
  Place(controls_.back());
}

void Anchors::Place(const Placed& placed) const {
  // A parent narrower than the form gives 0, so nothing shrinks; with a form width of 400 and a
  // parent 450 wide, extra is 50.
  const int extra = std::max(0, parent_->width() - form_width_);
  QRect place = placed.form;
  if (placed.anchor == Anchor::stretch) place.setWidth(place.width() + extra);
  if (placed.anchor == Anchor::right) place.translate(extra, 0);
  placed.control->setGeometry(place);
}

bool Anchors::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize)
    for (const Placed& placed : controls_) Place(placed);
  return QObject::eventFilter(watched, event);
}

}  // namespace tervano
