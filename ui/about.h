// The About dialog of the Help menu.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace tervano {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  QPushButton* OKButton;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TAboutBox* AboutBox;

}  // namespace tervano
