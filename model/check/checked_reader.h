// Values of a text input read one after the other as the run reads them,
// a fault recorded as a problem (the first one only) instead of ending a
// run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "input/problem.h"

namespace tervano::check {

class CheckedReader {
 public:
  // False (with the problem recorded) when the file cannot be read.
  bool Open(const std::string& file_name, std::vector<InputProblem>& errors);

  // False once a value was missing or malformed (recorded once).
  bool Int(int& value);
  bool Real(float& value);
  bool Double(double& value);
  bool ok() const { return ok_; }
  // A fault of the file's content, recorded as the reader's records.
  void Fail(const std::string& message);
  const std::string& file_name() const { return file_name_; }
  // Whether white space alone follows the values read.
  bool At_end();
  // What the values being read belong to ("year 3, cover type 1 (Urban)"),
  // added in brackets to a fault of theirs.
  void Set_context(std::function<std::string()> context) { context_ = std::move(context); }

 private:
  template <class Value, class Parse>
  bool Next(Value& value, Parse parse, const char* kind);

  std::string file_name_;
  std::string text_;
  std::size_t pos_ = 0;
  long values_read_ = 0;
  bool ok_ = false;
  std::vector<InputProblem>* errors_ = nullptr;
  std::function<std::string()> context_;
};

}  // namespace tervano::check
