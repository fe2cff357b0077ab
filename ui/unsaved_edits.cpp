/*
 * Shows a modal warning with three buttons and maps the one that closed it to the caller's answer;
 * a result other than Save or Discard counts as cancel.
 */
#include "unsaved_edits.h"

#include <QMessageBox>

namespace tervano {

Unsaved_edits_answer Ask_about_unsaved_edits(QWidget* parent, const QString& file_name) {
  QMessageBox box(QMessageBox::Warning, "Unsaved edits",
                  QString("Save the changes to %1?").arg(file_name),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  // Without this, a file name holding markup such as "<b>" could be drawn as formatting.
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText("Your edits are lost if you do not save them.");
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return Unsaved_edits_answer::save;
    case QMessageBox::Discard:
      return Unsaved_edits_answer::discard;
    default:
      return Unsaved_edits_answer::cancel;
  }
}

}  // namespace tervano
