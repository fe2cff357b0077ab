/*
 * Keeps the title and help file name for the whole program, reports exceptions that reach
 * Run_handler in a message box under that title, and supplies the window placement and fonts the
 * dialogs use.
 */
#include "application.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include "plain_message.h"

namespace tervano {

namespace {
QString help_file;
}

void Set_application_title(const QString& title) { QApplication::setApplicationDisplayName(title); }

QString Application_title() { return QApplication::applicationDisplayName(); }

void Set_help_file(const QString& name) { help_file = name; }

QString Help_file() { return help_file; }

void Show_exception(const std::exception& error) {
  Show_plain_message(QApplication::activeWindow(), QMessageBox::Critical, Application_title(),
                     QString::fromLocal8Bit(error.what()));
}

void Run_handler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    // Types not derived from std::exception are not caught here and go on to the caller.
    Show_exception(error);
  }
}

void Centre_on_screen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  // The frame includes the title bar, and move() places a window by its frame, so both must use
  // it.
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

void Install_font_substitutes() {
  const QStringList sans = {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans Condensed",
                            "DejaVu Sans"};
  for (const char* family : {"MS Sans Serif", "Arial", "News Gothic"})
    QFont::insertSubstitutions(family, sans);
  QFont::insertSubstitutions("Courier New",
                             {"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"});
}

QFont Pixel_font(const QString& family, int pixels, QFont::StyleHint kind) {
  QFont font(family);
  font.setStyleHint(kind);
  // Pixels, not points, keep the text in step with the forms' pixel geometry at any screen
  // resolution.
  font.setPixelSize(pixels);
  return font;
}

}  // namespace tervano
