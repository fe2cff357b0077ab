#include "output/classes.h"

#include <cstdio>
#include <string_view>

namespace tervano {

namespace {

std::string Csv_field(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  const bool plain =
      text.find_first_of(",\"") == std::string::npos &&
      (text.empty() || (std::string_view(" \t").find(text.front()) == std::string_view::npos &&
                        std::string_view(" \t").find(text.back()) == std::string_view::npos));
  if (plain) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

bool Write_classes(const std::string& file_name, const std::vector<CoverClass>& classes) {
  std::string text = "type,name,colour\n";
  for (const CoverClass& entry : classes)
    text += std::to_string(entry.type) + "," + Csv_field(entry.name) + "," +
            Format_colour(entry.colour) + "\n";
  std::FILE* file = std::fopen(file_name.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace tervano
