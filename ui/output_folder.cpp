/*
 * Keeps the output folder as one string, in which empty stands for the current directory, and
 * derives file paths, the request's folder and the status text from it.
 */
#include "output_folder.h"

#include <QDir>
#include <QFile>

namespace tervano {

void Output_folder::Choose(const QString& folder) {
  const QString absolute = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
  // Paths are compared as text, so a symbolic link to the current directory counts as another
  // folder.
  folder_ = absolute == QDir::current().absolutePath() ? QString() : absolute;
}

QString Output_folder::File(const QString& name) const {
  return folder_.isEmpty() ? name : QDir(folder_).filePath(name);
}

std::string Output_folder::For_the_request() const {
  return QFile::encodeName(folder_).toStdString();
}

QString Output_folder::Description() const {
  return "Output: " + (folder_.isEmpty() ? QStringLiteral("the study folder")
                                         : QDir::toNativeSeparators(folder_));
}

}  // namespace tervano
