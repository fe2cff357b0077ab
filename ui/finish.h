// The dialog that a completed interactive run shows.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace tervano {

class Tfinishbox : public QDialog {
  Q_OBJECT
 public:
  explicit Tfinishbox(QWidget* parent = nullptr);

  QPushButton* OKBtn;
  QFrame* Bevel1;
  QLabel* Label1;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern Tfinishbox* finishbox;

}  // namespace tervano
