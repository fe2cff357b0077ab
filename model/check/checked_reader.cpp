/*
 * Hands out the values of a text held in memory one by one and records the first fault with its
 * position. After that fault every read returns false and leaves its target unchanged, so callers
 * can chain reads and test ok once. Open must come first, as it supplies the text and the error
 * list.
 */
#include "check/checked_reader.h"

#include "input/tokens.h"

namespace tervano::check {

bool CheckedReader::Open(const std::string& file_name, std::vector<InputProblem>& errors) {
  file_name_ = file_name;
  errors_ = &errors;
  pos_ = 0;
  values_read_ = 0;
  ok_ = Read_whole_file(file_name, text_);
  if (!ok_) errors.push_back({file_name, 0, -1, -1, "missing, or cannot be read"});
  return ok_;
}

void CheckedReader::Fail(const std::string& message) {
  if (ok_) errors_->push_back({file_name_, 0, -1, -1, message});
  ok_ = false;
}

template <class Value, class Parse>
bool CheckedReader::Next(Value& value, Parse parse, const char* kind) {
  if (!ok_) return false;
  std::string_view token;
  // Only accepted values are counted, so the number is the place of the faulty one, starting at 1.
  const std::string position = "value " + std::to_string(values_read_ + 1);
  const auto context = [this] { return context_ ? " (" + context_() + ")" : std::string(); };
  if (!Next_token(text_, pos_, token)) {
    Fail(position + " is missing" + context());
    return false;
  }
  if (!parse(token, value)) {
    Fail(position + " \"" + std::string(token.substr(0, 40)) + "\" is not " + kind + context());
    return false;
  }
  ++values_read_;
  return true;
}

bool CheckedReader::Int(int& value) { return Next(value, TokenReader::Parse_int, "an integer"); }
bool CheckedReader::Real(float& value) { return Next(value, TokenReader::Parse_real, "a number"); }
bool CheckedReader::Double(double& value) {
  return Next(value, TokenReader::Parse_double, "a number");
}

bool CheckedReader::At_end() {
  // Works on a copy of the position, so looking ahead consumes nothing.
  std::size_t pos = pos_;
  std::string_view token;
  return !Next_token(text_, pos, token);
}

}  // namespace tervano::check
