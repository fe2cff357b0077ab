// tervano-import of a land-cover raster given by the fuzz data (a GeoTIFF
// in GDAL's memory files), also taken as a location factor: a study area or
// one clear refusal, never a crash, a sanitizer report or another
// exception. Rasters of more than a million cells are passed over: reading
// them is a matter of memory, not of the readers.
#include <cpl_vsi.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_directory.h"
#include "gdal_support.h"
#include "import.h"

namespace {

constexpr const char* LAND_COVER = "/vsimem/fuzz_land_cover.tif";
constexpr long long MAX_CELLS = 1000000;

bool Small_enough() {
  GDALDatasetUniquePtr raster(GDALDataset::Open(LAND_COVER, GDAL_OF_RASTER | GDAL_OF_READONLY));
  return raster && raster->GetRasterCount() > 0 &&
         static_cast<long long>(raster->GetRasterXSize()) * raster->GetRasterYSize() <= MAX_CELLS;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tervano::gis::Start_gdal();
  tervano::fuzz::Enter_fresh_directory();
  // Three types of the values -100 to 300 by their remainder, 0 no data.
  std::string rows[3];
  for (int value = -100; value <= 300; ++value)
    if (value != 0) rows[(value + 300) % 3] += std::to_string(value) + " ";
  tervano::fuzz::Write("classes.csv", "value,type,name,colour\n0,nodata,,\n" + rows[0] +
                                          ",0,A,#000000\n" + rows[1] + ",1,B,#ffffff\n" + rows[2] +
                                          ",2,C,#ff0000\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VSILFILE* file = VSIFileFromMemBuffer(LAND_COVER, const_cast<GByte*>(data),
                                        static_cast<vsi_l_offset>(size), FALSE);
  if (file == nullptr) return 0;
  VSIFCloseL(file);
  if (Small_enough()) {
    std::filesystem::remove_all("run");
    tervano::gis::ImportRequest request;
    request.land_cover = LAND_COVER;
    request.class_table = "classes.csv";
    request.output_dir = "run";
    request.factors = {{LAND_COVER, false}};
    request.quiet = true;
    try {
      tervano::gis::Import_study_area(request);
    } catch (const tervano::gis::GisError&) {
    }
  }
  VSIUnlink(LAND_COVER);
  return 0;
}
