/*
 * Builds a small fixed-size dialog at pixel positions, closed through its OK button and centred
 * again whenever it is shown.
 */
#include "finish.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "application.h"

namespace tervano {

// Null until Start_program creates the dialog; Close_program deletes it and sets this back to
// null.
Tfinishbox* finishbox = nullptr;

Tfinishbox::Tfinishbox(QWidget* parent) : QDialog(parent) {
  setObjectName("finishbox");
  setWindowTitle("Finished");
  // The toolkit's default font of a form is an 8-point sans serif.
  setFont(Pixel_font("MS Sans Serif", 11));
  setFixedSize(166, 108);

  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setGeometry(47, 76, 75, 25);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

  Bevel1 = new QFrame(this);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 153, 49);

  Label1 = new QLabel("Calculations finished", this);
  Label1->setObjectName("Label1");
  Label1->move(32, 24);
  // Needs the dialog's font to be set already, since the label inherits it and is measured here.
  Label1->adjustSize();
}

void Tfinishbox::showEvent(QShowEvent* event) {
  Centre_on_screen(this);
  QDialog::showEvent(event);
}

}  // namespace tervano
