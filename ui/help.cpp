#include "help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "application.h"
#include "pictures.h"

namespace tervano {

namespace {

QPointer<QWidget> help_window;
QTextBrowser* help_browser = nullptr;

QWidget* Make_help_window() {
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

}  // namespace

QString Find_help_file(const QString& name) {
  for (const QDir& dir : {QDir(QCoreApplication::applicationDirPath()), QDir::current()}) {
    const QFileInfo file(dir.filePath(name));
    if (file.isFile()) return file.absoluteFilePath();
  }
  return {};
}

void Show_help_contents(QWidget* parent) {
  const QString path = Find_help_file(Help_file());
  if (path.isEmpty()) {
    QMessageBox::warning(
        parent, Application_title(),
        QStringLiteral("The help file \"%1\" cannot be found.\n\nIt is looked for beside the "
                       "program (%2) and in the current directory (%3).")
            .arg(Help_file(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()),
                 QDir::toNativeSeparators(QDir::currentPath())));
    return;
  }
  if (help_window.isNull()) help_window = Make_help_window();
  help_browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
  help_browser->scrollToAnchor("contents");
  help_window->setWindowTitle("Help");
  help_window->show();
  help_window->raise();
  help_window->activateWindow();
}

QWidget* Help_window() { return help_window.data(); }

}  // namespace tervano
