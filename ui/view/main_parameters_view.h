// The form of "main.1": every value of the editor's text with its line, its
// meaning and what the run's reader says of it, updated as the text
// changes. A value edited in the form is checked by the run's reader: a
// value it refuses stays out of the text, with the reader's message beside
// it; a value it takes changes the text (Text_edited), which the editor
// then shows and saves.
#pragma once

#include <QString>
#include <QTableWidget>

namespace tervano {

class Main_parameters_view : public QTableWidget {
  Q_OBJECT
 public:
  enum Column { line_column, value_column, meaning_column, problem_column };

  explicit Main_parameters_view(QWidget* parent = nullptr);
  void Show_text(const QString& text);
  // What the reader says of the value in a row ("" when nothing).
  QString Problem_of(int row) const;

 signals:
  // A value was edited and the reader took it: the whole new text.
  void Text_edited(const QString& text);

 private:
  void Value_edited(QTableWidgetItem* item);
  void Refuse(int row, const QString& message);
  void Mark_problem(int row, const QString& problem);
  void Add_row(const QString& line, const QString& value, const QString& meaning,
               const QString& problem, bool editable);

  QString text_;
  int values_ = 0;        // rows that hold a value of the text, the first rows
  bool filling_ = false;  // the rows are being filled, not edited
};

}  // namespace tervano
