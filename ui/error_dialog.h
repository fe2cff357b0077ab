// The dialog that every fatal error shows, and a stop in the window.
#pragma once

#include "finish.h"

namespace tervano {

// The finished dialog's parts, captioned "Error", with a larger "Error"
// and a pointer to the log, and the reason in words below them. Its size
// follows its texts, so that no text crosses the frame or another text.
class Terrorbox : public Tfinishbox {
  Q_OBJECT
 public:
  explicit Terrorbox(QWidget* parent = nullptr);

  QLabel* Label2;
  // The reason of the error in words, shown below the dialog's own text.
  QLabel* Detail;

  // Sets the reason shown as the detail text ("" shows none).
  void Set_reason(const QString& reason);
  // The dialog of a run that a stop ended in the window: "Stopped" where
  // a failure says "Error"; false gives the error's texts back.
  void Set_stopped(bool stopped);

 private:
  void Arrange();
};

extern Terrorbox* errorbox;

}  // namespace tervano
