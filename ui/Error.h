// The dialog that every fatal error shows before the program ends.
#pragma once

#include "finish.h"

namespace tervano {

// The finished dialog's layout, captioned "Error", with a larger "Error"
// and a pointer to the log.
class Terrorbox : public Tfinishbox {
  Q_OBJECT
 public:
  explicit Terrorbox(QWidget* parent = nullptr);

  QLabel* Label2;
  // The reason of the error in words, shown below the dialog's own text.
  QLabel* Detail;

  // Sets the reason shown as the detail text ("" shows none).
  void Set_reason(const QString& reason);
};

extern Terrorbox* errorbox;

}  // namespace tervano
