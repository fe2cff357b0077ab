// The question before the editor's unsaved edits would be lost: the
// desktop's usual Save / Discard / Cancel message box.
#pragma once

#include <QString>

class QWidget;

namespace tervano {

enum class Unsaved_edits_answer { save, discard, cancel };

// Asks modally what to do with the unsaved edits of a file; Enter saves,
// Escape cancels.
Unsaved_edits_answer Ask_about_unsaved_edits(QWidget* parent, const QString& file_name);

}  // namespace tervano
