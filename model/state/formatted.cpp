/*
 * Measures the text with one vsnprintf pass, then writes it with a second.
 */
#include "state/formatted.h"

#include <cstdio>

namespace tervano {

std::string Formatted_list(const char* format, va_list args) {
  va_list copy;
  // The measuring pass uses up its list, so args is kept for the writing.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? length : 0, '\0');
  (void)std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string Formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Formatted_list(format, args);
  va_end(args);
  return text;
}

}  // namespace tervano
