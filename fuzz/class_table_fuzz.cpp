// tervano-import's class table read from the fuzz data: a table whose
// types are numbered 0, 1, ... or one clear refusal, never a crash, a
// sanitizer report or another exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "class_table.h"
#include "fuzz_directory.h"
#include "gdal_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tervano::fuzz::Enter_fresh_directory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tervano::fuzz::Write("classes.csv", data, size);
  try {
    const tervano::gis::ClassTable table = tervano::gis::Read_class_table("classes.csv");
    for (std::size_t t = 0; t < table.classes.size(); ++t)
      if (table.classes[t].type != static_cast<int>(t)) std::abort();
    for (const auto& [value, type] : table.type_of_value)
      if (type != tervano::gis::OUTSIDE && (type < 0 || type >= int(table.classes.size())))
        std::abort();
  } catch (const tervano::gis::GisError&) {
  }
  return 0;
}
