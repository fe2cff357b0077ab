// The views' files (the report's pages and tables, every PNG) written by
// the model's one writer of files: whole or not at all, a link or a FIFO
// at the name replaced, never written through.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tervano {

// Empty when the file was written, else "cannot write <file>: <reason>".
QString Save_whole_file(const QString& file, const QByteArray& bytes);
QString Save_png(const QImage& picture, const QString& file);

}  // namespace tervano
