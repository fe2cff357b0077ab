// A message box whose text is shown as written: file names, class names and
// a model's reasons are the user's text, never markup.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace tervano {

// Shows the message modally and returns when it is closed.
void Show_plain_message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                        const QString& text);

}  // namespace tervano
