// tervano-demand's table of areas per year read from the fuzz data, in a
// small study area: a scenario or one clear refusal, never a crash, a
// sanitizer report or another exception.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "fuzz_directory.h"
#include "make_demand.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto area = tervano::fuzz::Read_directory(TERVANO_FUZZ_AREA);
  tervano::fuzz::Enter_fresh_directory();
  tervano::fuzz::Lay_out(area);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tervano::fuzz::Write("areas.csv", data, size);
  tervano::analysis::DemandSettings settings;
  settings.method = tervano::analysis::DemandMethod::table;
  settings.table_file = "areas.csv";
  try {
    tervano::analysis::Make_demand(settings);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
