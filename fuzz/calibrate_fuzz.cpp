// tervano-calibrate on a small study area with one of its inputs replaced
// by the fuzz data: the data's first byte picks the file, the rest is its
// text. Equations or one clear refusal, never a crash, a sanitizer report
// or another exception.
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "calibrate.h"
#include "fuzz_directory.h"

namespace {

std::map<std::string, std::string>& Study_area() {
  static std::map<std::string, std::string> files;
  return files;
}

constexpr const char* INPUTS[] = {"main.1", "cov_all.0", "region.fil", "sc1gr0.fil", "classes.csv"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Study_area() = tervano::fuzz::Read_directory(TERVANO_FUZZ_AREA);
  Study_area()["classes.csv"] = "type,name,colour\n0,A,#000000\n1,B,#ffffff\n2,C,#ff0000\n";
  tervano::fuzz::Enter_fresh_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  tervano::fuzz::Lay_out(Study_area());
  tervano::fuzz::Write(INPUTS[data[0] % std::size(INPUTS)], data + 1, size - 1);
  try {
    tervano::analysis::Calibrate({});
  } catch (const std::runtime_error&) {
  }
  return 0;
}
