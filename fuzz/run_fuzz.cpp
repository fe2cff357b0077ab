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

#include "host/host.h"
#include "run/run.h"
#include "state/state.h"

namespace fs = std::filesystem;

namespace {

// The run's end, thrown from End_process.
struct RunEnded {};

// Takes every call of the run and shows nothing; the command line is the
// study area's two files, so the run starts at once and ends with itself.
class QuietHost : public tervano::Host {
 public:
  void Set_status(const std::string&) override {}
  void Process_messages() override {}
  void Set_year_bar(int) override {}
  void Set_iter_bar_position(int) override {}
  void Set_iter_bar_sel_end(int) override {}
  void Set_visible(tervano::Control, bool) override {}
  std::string Selected_file(tervano::FileList) override { return ""; }
  int Param_count() override { return 2; }
  std::string Param_str(int i) override { return i == 1 ? "demand.in1" : "region.fil"; }
  void Beep(int, int) override {}
  void Show_error_dialog() override {}
  void Show_finished_dialog() override {}
  void Terminate() override {}
  [[noreturn]] void End_process(int) override { throw RunEnded{}; }
};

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
  static QuietHost host;
  tervano::Set_host(&host);
  // The readers' progress lines.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Prepare_run_directory(data, size);
  tervano::Reset_state();
  try {
    tervano::Run_simulation();
  } catch (const RunEnded&) {
  }
  tervano::Free_mat();
  return 0;
}
