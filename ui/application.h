// The application-wide services of the desktop program: its title, its help
// file and the standard display of an error that escapes a handler.
#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <stdexcept>

class QWidget;

namespace tervano {

// The error of a file that cannot be opened, read or written.
class File_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name the desktop shows for the program.
void Set_application_title(const QString& title);
QString Application_title();

// The help file that the help command opens.
void Set_help_file(const QString& name);
QString Help_file();

// Runs an event handler; an error that escapes it is shown in a message box
// and the program goes on.
void Run_handler(const std::function<void()>& handler);

// The message box of an error that escaped a handler.
void Show_exception(const std::exception& error);

// Moves a window to the middle of its screen.
void Centre_on_screen(QWidget* window);

// The forms name the fonts of another desktop; these stand in for them with
// like metrics where they are installed.
void Install_font_substitutes();

// A font of a family at a height in pixels; where the family is not
// installed, a like one of the given kind stands in.
QFont Pixel_font(const QString& family, int pixels, QFont::StyleHint kind = QFont::SansSerif);

}  // namespace tervano
