// The form view of "main.1": every value of the editor's text with its line
// and its meaning, updated as the text changes.
#pragma once

#include <QTableWidget>

namespace tervano {

class Main_parameters_view : public QTableWidget {
  Q_OBJECT
 public:
  explicit Main_parameters_view(QWidget* parent = nullptr);
  void Show_text(const QString& text);
};

}  // namespace tervano
