// printf's formatting into a string, for a text made before it is written
// or thrown: the same bytes as the log's own printf would write.
#pragma once

#include <cstdarg>
#include <string>

namespace tervano {

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted_list(const char* format, va_list args);

}  // namespace tervano
