/*
 * Replaces one value at its byte position, going through Latin-1 so that each byte of the file is
 * one character and the untouched ones come back unchanged.
 */
#include "main_file_edit.h"

#include <string>
#include <string_view>

#include "input/tokens.h"

namespace tervano {

std::optional<QString> Replace_value(const QString& text, int index, const QString& value) {
  const QByteArray replacement = value.toLatin1();
  std::string_view token;
  std::size_t after = 0;
  const std::string_view one_value(replacement.constData(),
                                   static_cast<std::size_t>(replacement.size()));
  // The token must span the whole value: "12 3" yields "12", two bytes of four, and is turned
  // down.
  if (!Next_token(one_value, after, token) || token.size() != one_value.size()) return std::nullopt;

  const QByteArray bytes = text.toLatin1();
  const std::string_view whole(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  std::size_t pos = whole.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (int i = 0; Next_token(whole, pos, token); ++i) {
    if (i < index) continue;
    const auto start = static_cast<qsizetype>(token.data() - whole.data());
    QByteArray edited = bytes;
    edited.replace(start, static_cast<qsizetype>(token.size()), replacement);
    return QString::fromLatin1(edited);
  }
  return std::nullopt;
}

}  // namespace tervano
