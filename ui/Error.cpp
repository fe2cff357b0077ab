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
}

}  // namespace tervano
