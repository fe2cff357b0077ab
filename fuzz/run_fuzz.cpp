// A whole run of a small study area (every input file in use: location
// factors, one of them changing each year, the neighbourhood functions,
// the location-specific additions, an initial age map) with one input file
// replaced by the fuzz data. TERVANO_FUZZ_FILE names the file, a
// definition of each target's build. The run must end, in any way the
// model knows, without a crash, a sanitizer report or a hang.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "host/run_events.h"
#include "run/run.h"
#include "state/state.h"

namespace fs = std::filesystem;

namespace {

// The study area's input files, read once.
std::map<std::string, std::string>& Study_area() {
  static std::map<std::string, std::string> files;
  return files;
}

void Write(const std::string& name, const char* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

// A run directory holding exactly the study area, with one file replaced.
void Prepare_run_directory(const std::uint8_t* data, std::size_t size) {
  for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  for (const auto& [name, bytes] : Study_area()) Write(name, bytes.data(), bytes.size());
  Write(TERVANO_FUZZ_FILE, reinterpret_cast<const char*>(data), size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const auto& entry : fs::directory_iterator(TERVANO_FUZZ_AREA)) {
    std::ifstream in(entry.path(), std::ios::binary);
    Study_area()[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in),
                                                          std::istreambuf_iterator<char>());
  }
  // The runs read and write the current directory: a fresh one of their own.
  std::string directory = (fs::temp_directory_path() / "tervano-fuzz-XXXXXX").string();
  if (mkdtemp(directory.data()) == nullptr || chdir(directory.c_str()) != 0) std::abort();
  static const fs::path run_directory = directory;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(run_directory, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Prepare_run_directory(data, size);
  // The run ends in any way the model knows; the events show nothing.
  tervano::RunEvents quiet;
  tervano::RunRequest request;
  request.demand_file = "demand.in1";
  request.region_file = "region.fil";
  request.unattended = true;
  tervano::Execute_run(request, quiet);
  return 0;
}
