#include "error_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "application.h"

namespace tervano {

Terrorbox* errorbox = nullptr;

namespace {

// The form's size; the dialog grows beyond it only as far as its texts need.
constexpr int WIDTH = 171;
constexpr int HEIGHT = 110;
// The widest a reason makes the dialog before it wraps.
constexpr int WIDEST = 420;
constexpr int MARGIN = 8;
constexpr int GAP = 4;

}  // namespace

Terrorbox::Terrorbox(QWidget* parent) : Tfinishbox(parent) {
  setObjectName("errorbox");

  QFont heading = Pixel_font("News Gothic", 19);
  heading.setBold(true);
  Label1->setFont(heading);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);

  Label2 = new QLabel("see LOG.FIL for details", this);
  Label2->setObjectName("Label2");
  Label2->setAlignment(Qt::AlignCenter);

  Detail = new QLabel(this);
  Detail->setObjectName("Detail");
  Detail->setTextFormat(Qt::PlainText);
  Detail->setWordWrap(true);
  Detail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Detail->hide();
  Set_stopped(false);
}

void Terrorbox::Set_reason(const QString& reason) {
  Detail->setText(reason);
  Detail->setVisible(!reason.isEmpty());
  Arrange();
}

void Terrorbox::Set_stopped(bool stopped) {
  setWindowTitle(stopped ? "Stopped" : "Error");
  Label1->setText(stopped ? "Stopped" : "Error");
  Arrange();
}

// The heading, the pointer to the log and the reason, one below the other
// inside the frame, and "OK" centred below the frame.
void Terrorbox::Arrange() {
  const int own_text = std::max(Label1->sizeHint().width(), Label2->sizeHint().width());
  const int reason = Detail->isVisibleTo(this)
                         ? std::min(Detail->fontMetrics().horizontalAdvance(Detail->text()), WIDEST)
                         : 0;
  const int inner = std::max({own_text, reason, WIDTH - 4 * MARGIN});
  const int width = inner + 4 * MARGIN;

  int top = 2 * MARGIN;
  const int heading = Label1->heightForWidth(inner);
  Label1->setGeometry(2 * MARGIN, top, inner, heading);
  top += heading + GAP;
  const int pointer = Label2->sizeHint().height();
  Label2->setGeometry(2 * MARGIN, top, inner, pointer);
  top += pointer;
  if (Detail->isVisibleTo(this)) {
    const int detail = Detail->heightForWidth(inner);
    top += GAP;
    Detail->setGeometry(2 * MARGIN, top, inner, detail);
    top += detail;
  }
  top += MARGIN;
  Bevel1->setGeometry(MARGIN, MARGIN, width - 2 * MARGIN, top - MARGIN);
  const int button_top = top + MARGIN;
  OKBtn->move((width - OKBtn->width()) / 2, button_top);
  setFixedSize(width, std::max(HEIGHT, button_top + OKBtn->height() + MARGIN));
}

}  // namespace tervano
