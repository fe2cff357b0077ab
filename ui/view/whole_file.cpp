/*
 * Writes bytes or an encoded picture to a file through Replace_file_with and hands its failure
 * text back as a QString.
 */
#include "whole_file.h"

#include <QBuffer>
#include <QFile>
#include <string_view>

#include "output/file_replacement.h"

namespace tervano {

QString Save_whole_file(const QString& file, const QByteArray& bytes) {
  // The view carries its length, so zero bytes in a PNG do not cut it short.
  const std::string failure = Replace_file_with(
      QFile::encodeName(file).toStdString(),
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return QString::fromLocal8Bit(failure.c_str());
}

QString Save_png(const QImage& picture, const QString& file) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // Encoded in memory first, so a picture that fails to encode leaves the file untouched.
  if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
    return "cannot make the picture for " + file;
  return Save_whole_file(file, bytes);
}

}  // namespace tervano
