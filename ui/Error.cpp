#include "Error.h"

#include <QLabel>

#include "application.h"

namespace tervano {

Terrorbox* errorbox = nullptr;

Terrorbox::Terrorbox(QWidget* parent) : Tfinishbox(parent) {
  setObjectName("errorbox");
  setWindowTitle("Error");
  setFixedSize(171, 110);

  QFont heading = Pixel_font("News Gothic", 19);
  heading.setBold(true);
  Label1->setFont(heading);
  Label1->setText("Error");
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  Label1->setGeometry(64, 16, 46, 24);

  Label2 = new QLabel("see LOG.FIL for details", this);
  Label2->setObjectName("Label2");
  Label2->move(32, 48);
  Label2->adjustSize();  // 108 x 13 in the form's own font

  Detail = new QLabel(this);
  Detail->setObjectName("Detail");
  Detail->setWordWrap(true);
  Detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Detail->hide();
}

// The dialog's own layout stays as it is; the reason takes a place of its
// own below it.
void Terrorbox::Set_reason(const QString& reason) {
  constexpr int WIDTH = 171;
  constexpr int HEIGHT = 110;
  constexpr int MARGIN = 8;
  Detail->setText(reason);
  Detail->setVisible(!reason.isEmpty());
  if (reason.isEmpty()) {
    setFixedSize(WIDTH, HEIGHT);
    return;
  }
  const int width = WIDTH - 2 * MARGIN;
  const int height = Detail->heightForWidth(width);
  Detail->setGeometry(MARGIN, HEIGHT, width, height);
  setFixedSize(WIDTH, HEIGHT + height + MARGIN);
}

}  // namespace tervano
