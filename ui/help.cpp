/*
 * Looks for the manual in a fixed order of directories and shows it in one reusable window. The
 * window is built on the first request and deleted when closed, after which the next request
 * builds another. The path is looked up on each request, before any window is made, so a missing
 * manual leads only to a message.
 */
#include "help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "application.h"
#include "pictures.h"
#include "plain_message.h"

namespace tervano {

namespace {

// Becomes null by itself when the window is deleted. help_browser does not: it is a child of that
// window and may be used only while help_window is set.
QPointer<QWidget> help_window;
QTextBrowser* help_browser = nullptr;

QWidget* Make_help_window() {
  // Without a parent the window belongs to no form; it goes when it is closed or when
  // Close_program deletes it.
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setObjectName("HelpWindow");
  window->setAttribute(Qt::WA_DeleteOnClose);
  // The manual left open does not keep the program running.
  window->setAttribute(Qt::WA_QuitOnClose, false);
  window->setWindowIcon(Program_icon());
  window->resize(720, 600);
  help_browser = new QTextBrowser(window);
  help_browser->setObjectName("HelpBrowser");
  help_browser->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(help_browser);
  return window;
}

// Beside the program (a build), in the installed program's data directory,
// and in the current directory (the run directory).
QStringList Help_directories() {
  const QDir program_dir(QCoreApplication::applicationDirPath());
  return {program_dir.path(), QDir::cleanPath(program_dir.filePath(TERVANO_DATADIR_FROM_PROGRAM)),
          QDir::currentPath()};
}

}  // namespace

QString Find_help_file(const QString& name) {
  for (const QString& dir : Help_directories()) {
    const QFileInfo file(QDir(dir).filePath(name));
    // The first directory holding a regular file of this name wins; a directory so named is passed
    // over.
    if (file.isFile()) return file.absoluteFilePath();
  }
  return {};
}

void Show_help_contents(QWidget* parent) {
  const QString path = Find_help_file(Help_file());
  if (path.isEmpty()) {
    QStringList places;
    for (const QString& dir : Help_directories()) places << QDir::toNativeSeparators(dir);
    Show_plain_message(parent, QMessageBox::Warning, Application_title(),
                       QStringLiteral("The help file \"%1\" cannot be found.\n\nIt is looked "
                                      "for in:\n%2")
                           .arg(Help_file(), places.join('\n')));
    return;
  }
  if (help_window.isNull()) help_window = Make_help_window();
  // The type is stated because the name set by Start_program ends in ".hlp", which does not mark
  // it as HTML.
  help_browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
  help_browser->scrollToAnchor("contents");
  help_window->setWindowTitle("Help");
  help_window->show();
  // show() alone does not bring forward a window that is already open behind others.
  help_window->raise();
  help_window->activateWindow();
}

// Null before the first opening and after closing; deleting the result is then a no-op.
QWidget* Help_window() { return help_window.data(); }

}  // namespace tervano
