// The help viewer: the user manual in a window of its own.
#pragma once

#include <QString>

class QWidget;

namespace tervano {

// Where the help file of this name lies: beside the program, else in the
// current directory; "" when in neither.
QString Find_help_file(const QString& name);

// Opens the application's help file at its contents in the help window and
// returns at once. A help file that cannot be found is reported in a message
// box.
void Show_help_contents(QWidget* parent);

// The help window, once it has been opened (for tests).
QWidget* Help_window();

}  // namespace tervano
