// Controls placed at the form's positions within a parent that may grow
// wider than the form: at the form's width every control stands exactly
// where the form puts it; a wider parent stretches the controls that run
// across it and moves the ones at its right edge along, so the order and
// the relative places of the controls never change.
#pragma once

#include <QObject>
#include <QRect>
#include <vector>

class QWidget;

namespace tervano {

enum class Anchor {
  left,     // keeps its place and size
  stretch,  // keeps its left edge, grows with the parent
  right,    // keeps its distance from the parent's right edge
};

class Anchors : public QObject {
  Q_OBJECT
 public:
  // The parent's width at which every control stands at its form position.
  Anchors(QWidget* parent, int form_width);
  // Places the control at its form position (its geometry now) from now on.
  void Add(QWidget* control, Anchor anchor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Placed {
    QWidget* control;
    QRect form;
    Anchor anchor;
  };
  void Place(const Placed& placed) const;
  QWidget* parent_;
  int form_width_;
  std::vector<Placed> controls_;
};

}  // namespace tervano
