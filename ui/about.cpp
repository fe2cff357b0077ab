#include "about.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "application.h"
#include "controls.h"
#include "pictures.h"

namespace tervano {

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About Tervano");
  setFont(Pixel_font("MS Sans Serif", 11));
  setFixedSize(298, 213);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  // An etched frame: a lowered outer and a raised inner bevel.
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setGeometry(8, 8, 281, 161);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setGeometry(8, 24, 33, 33);
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(Program_icon_pixmap(64));

  ProductName = Make_label("ProductName", "Tervano", Panel1, 64, 24);
  // "Version 2.2b" is the About text's own, not the program files' version
  // (the project's VERSION, generated into version.h): it stays as it reads.
  Version = Make_label("Version", "Version 2.2b", Panel1, 64, 48);
  Copyright =
      Make_label("Copyright", "A land-use change model for a raster study area", Panel1, 8, 80);
  Comments = new QLabel(
      "Allocates the land-cover demand of a scenario year by year, from suitability "
      "maps, conversion rules and neighbourhood effects.",
      Panel1);
  Comments->setObjectName("Comments");
  Comments->setWordWrap(true);
  Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Comments->setGeometry(8, 104, 258, 39);

  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(111, 180, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event) {
  Centre_on_screen(this);
  QDialog::showEvent(event);
}

}  // namespace tervano
