/*
 * Builds a modal message box and forces plain text, since Qt's default format guesses markup from
 * the content.
 */
#include "plain_message.h"

namespace tervano {

void Show_plain_message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                        const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace tervano
