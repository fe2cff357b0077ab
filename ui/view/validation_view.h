// The validation figures of the run directory as tables, where a
// validation result exists.
#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

namespace tervano {

class Validation_view : public QWidget {
  Q_OBJECT
 public:
  explicit Validation_view(QWidget* parent = nullptr);
  // Reads the directory's result; false when it has none.
  bool Show_run(const QString& directory);

  QTableWidget* Measures() const { return measures_; }
  QTableWidget* Per_type() const { return per_type_; }

 private:
  QLabel* source_;
  QTableWidget* measures_;
  QTableWidget* per_type_;
};

}  // namespace tervano
