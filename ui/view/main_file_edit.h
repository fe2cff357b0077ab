// One value of main.1 changed in its text, as the form edits it: every
// other byte of the file stays as it was (its comments after the last
// value, its line ends, its blanks).
#pragma once

#include <QString>
#include <optional>

namespace tervano {

// The text with its index-th value (from 0; the white-space separated
// tokens after a byte order mark, as the run's reader splits them)
// replaced. Nothing when there is no such value, or when the new value is
// not one token (empty, or with white space), which would move the values
// after it.
std::optional<QString> Replace_value(const QString& text, int index, const QString& value);

}  // namespace tervano
