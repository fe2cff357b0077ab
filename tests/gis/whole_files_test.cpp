// tervano-import and tervano-export write every file whole and their own:
// a link or a FIFO at an output name gives way to the file, a full disk
// leaves the old files as they were and names the file and the reason, and
// a kill at any moment leaves every file under its name old or new whole.
#include <gdal_alg.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "gis_fixture.h"

namespace tervano::testing {
namespace {

namespace fs = std::filesystem;

const char* const TABLE = "value,type,name,colour\n1,0,Forest,#1b7837\n2,1,Crops,#dfc27d\n";

// The regular files of a directory with their bytes, and any other entry
// (a link, a FIFO, a hidden leftover) by its kind.
std::map<std::string, std::string> Contents(const fs::path& directory) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const auto status = entry.symlink_status();
    std::string& held = contents[entry.path().filename().string()];
    if (fs::is_symlink(status))
      held = "link";
    else if (fs::is_fifo(status))
      held = "FIFO";
    else if (fs::is_directory(status))
      held = "directory";
    else
      held = Read_file(entry.path());
  }
  return contents;
}

// The checksum of band 1 as gdalinfo -checksum gives it; -1 when GDAL
// cannot open or read the file.
int Checksum(const std::string& file) {
  CPLErrorReset();
  GDALDatasetUniquePtr raster(GDALDataset::Open(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
  if (!raster) return -1;
  const int sum = GDALChecksumImage(raster->GetRasterBand(1), 0, 0, raster->GetRasterXSize(),
                                    raster->GetRasterYSize());
  return CPLGetLastErrorType() >= CE_Failure ? -1 : sum;
}

// A limit on a file's size stands in for a full disk: a write beyond it
// fails with EFBIG ("File too large") instead of ending the program.
void Limit_file_size(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

class WholeFilesTest : public GisTest {
 protected:
  // A land cover of rows x cols cells of types 1 and 2 (in a pattern
  // given by seed) imported into run.
  static ProgramEnd Import(const std::string& dir, int rows, int cols, int seed,
                           const std::string& options = "") {
    RasterGrid grid;
    grid.nrows = rows;
    grid.ncols = cols;
    std::vector<double> values(static_cast<std::size_t>(rows) * cols);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1 + (i * 7 + seed) % 3 % 2;
    Write_file("classes.csv", TABLE);
    Make_raster("lc" + std::to_string(seed) + ".tif", grid, GDT_Byte, values);
    return Run_program({TERVANO_IMPORT_PROGRAM, Words("-q " + options + " -classes classes.csv lc" +
                                                      std::to_string(seed) + ".tif " + dir)});
  }

  static ProgramCall Export_call(const std::string& format) {
    return {TERVANO_EXPORT_PROGRAM,
            Words("-q -overwrite -of " + format + " -o maps run cov_all.0 age.0")};
  }
};

TEST_F(WholeFilesTest, ExportReplacesLinksAndFifosAndNothingOutsideChanges) {
  ASSERT_EQ(Import("run", 3, 4, 0).status, 0);
  fs::create_directories("maps");
  fs::create_directory("outside");
  Write_file("outside/kept.tif", "kept\n");
  fs::create_symlink("../outside/kept.tif", "maps/cov_all.0.tif");
  ASSERT_EQ(mkfifo("maps/age.0.tif", 0644), 0);
  const ProgramEnd end = Run_program(Export_call("GTiff"), 30);
  ASSERT_EQ(end.status, 0) << (end.status == -1 ? "hung" : end.err);
  EXPECT_EQ(Read_file("outside/kept.tif"), "kept\n");
  for (const char* name : {"maps/cov_all.0.tif", "maps/age.0.tif"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << name;
    EXPECT_NE(Checksum(name), -1) << name;
  }
  for (const auto& [name, bytes] : Contents("maps"))
    EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
}

// A full disk: the export ends with status 1 naming the map and the
// system's reason; the maps written before stay as they were and no new
// file is left behind.
TEST_F(WholeFilesTest, ExportOnAFullDiskLeavesTheOldMaps) {
  ASSERT_EQ(Import("run", 60, 60, 0).status, 0);
  for (const char* format : {"COG", "GTiff"}) {
    fs::remove_all("maps");
    ProgramCall call = Export_call(format);
    ASSERT_EQ(Run_program(call).status, 0) << format;
    const auto before = Contents("maps");
    call.in_child = [] { Limit_file_size(200); };
    const ProgramEnd full = Run_program(call);
    EXPECT_EQ(full.status, 1) << format;
    EXPECT_EQ(full.err, "tervano-export: cannot write maps/cov_all.0.tif: File too large\n")
        << format;
    EXPECT_EQ(Contents("maps"), before) << format;
  }
}

// kill -9 at varied moments of exports one after another: every GeoTIFF
// under its name opens and holds the map, and a leftover is never under a
// name of the export.
TEST_F(WholeFilesTest, KillDuringExportLeavesEveryMapWhole) {
  ASSERT_EQ(Import("run", 300, 300, 0).status, 0);
  for (const char* format : {"COG", "GTiff"}) {
    fs::remove_all("maps");
    ASSERT_EQ(Run_program(Export_call(format)).status, 0);
    const std::map<std::string, int> sums = {{"cov_all.0.tif", Checksum("maps/cov_all.0.tif")},
                                             {"age.0.tif", Checksum("maps/age.0.tif")}};
    // Ten kills a format over the export's half second or so.
    for (int kill_after_ms = 0; kill_after_ms < 700; kill_after_ms += 70) {
      const pid_t export_ = Start_program(Export_call(format));
      usleep(kill_after_ms * 1000);
      kill(export_, SIGKILL);
      Finish_program(export_);
      for (const auto& [name, sum] : sums)
        EXPECT_EQ(Checksum("maps/" + name), sum)
            << format << ", killed after " << kill_after_ms << " ms: " << name;
      for (const auto& entry : fs::directory_iterator("maps")) {
        const std::string name = entry.path().filename().string();
        const bool map_or_sidecar = name.starts_with("cov_all.0.tif") || name == "age.0.tif";
        EXPECT_TRUE(map_or_sidecar || name.starts_with("."))
            << format << ", killed after " << kill_after_ms << " ms: " << name;
      }
    }
  }
}

// A class table whose codes reach far beyond the map's values (a type of
// 100000000) gives colour tables and class names as long as the map's
// values need, not 10^8 entries; the classes the map holds keep theirs.
TEST_F(WholeFilesTest, ExportLegendFollowsTheMapNotTheLargestCode) {
  ASSERT_EQ(Import("run", 3, 4, 0).status, 0);
  Write_file("run/classes.csv",
             "type,name,colour\n0,Forest,#1b7837\n1,Crops,#dfc27d\n100000000,Far,#000000\n");
  const ProgramEnd exported =
      Run_program({TERVANO_EXPORT_PROGRAM, Words("-q -of GTiff -o maps run cov_all.0")}, 60);
  ASSERT_EQ(exported.status, 0) << (exported.status == -1 ? "hung" : exported.err);
  GDALDatasetUniquePtr map(GDALDataset::Open("maps/cov_all.0.tif", GDAL_OF_RASTER));
  ASSERT_TRUE(map);
  GDALRasterBand* band = map->GetRasterBand(1);
  const GDALColorTable* colours = band->GetColorTable();
  ASSERT_NE(colours, nullptr);
  EXPECT_LE(colours->GetColorEntryCount(), 256);
  const GDALColorEntry* crops = colours->GetColorEntry(1);
  EXPECT_EQ(std::vector<short>({crops->c1, crops->c2, crops->c3}),
            (std::vector<short>{0xdf, 0xc2, 0x7d}));
  char** names = band->GetCategoryNames();
  ASSERT_NE(names, nullptr);
  EXPECT_LE(CSLCount(names), 256);
  EXPECT_STREQ(names[1], "Crops");
}

// An -overwrite import that fails (a factor outside the land cover, a full
// disk) leaves the old study area as it was, without a new file beside it.
TEST_F(WholeFilesTest, FailedOverwriteLeavesTheOldStudyArea) {
  ASSERT_EQ(Import("run", 3, 4, 0).status, 0);
  const auto before = Contents("run");
  RasterGrid far;
  far.west = 0;
  far.north = 1000;
  Make_raster("factor.tif", RasterGrid{}, GDT_Float32, std::vector<double>(12, 5));
  Make_raster("far.tif", far, GDT_Float32, std::vector<double>(12, 5));
  const ProgramEnd outside =
      Import("run", 3, 4, 1, "-overwrite -factor factor.tif -factor far.tif");
  EXPECT_EQ(outside.status, 1) << outside.err;
  EXPECT_NE(outside.err.find("far.tif"), std::string::npos) << outside.err;
  EXPECT_EQ(Contents("run"), before);

  RasterGrid grid;
  Make_raster("lc1.tif", grid, GDT_Byte, std::vector<double>(12, 2));
  ProgramCall full{TERVANO_IMPORT_PROGRAM,
                   Words("-q -overwrite -classes classes.csv lc1.tif -factor factor.tif run")};
  full.in_child = [] { Limit_file_size(100); };
  const ProgramEnd ended = Run_program(full);
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(ended.err.find("File too large"), std::string::npos) << ended.err;
  EXPECT_EQ(Contents("run"), before);
}

// kill -9 at varied moments of an -overwrite import: every file of the
// study area is the old one or the new one, whole.
TEST_F(WholeFilesTest, KillDuringImportLeavesEveryFileOldOrNew) {
  ASSERT_EQ(Import("old", 200, 200, 0).status, 0);
  ASSERT_EQ(Import("new", 200, 200, 1).status, 0);
  const auto old_area = Contents("old");
  const auto new_area = Contents("new");
  ASSERT_NE(old_area.at("cov_all.0"), new_area.at("cov_all.0"));
  // Twenty kills over the import's half second or so.
  for (int kill_after_ms = 0; kill_after_ms < 800; kill_after_ms += 40) {
    fs::remove_all("run");
    fs::copy("old", "run");
    const pid_t import = Start_program(
        {TERVANO_IMPORT_PROGRAM, Words("-q -overwrite -classes classes.csv lc1.tif run")});
    usleep(kill_after_ms * 1000);
    kill(import, SIGKILL);
    Finish_program(import);
    for (const auto& [name, bytes] : Contents("run")) {
      if (name.starts_with(".")) continue;  // a hidden leftover of the kill
      const auto old_file = old_area.find(name);
      const auto new_file = new_area.find(name);
      EXPECT_TRUE((old_file != old_area.end() && old_file->second == bytes) ||
                  (new_file != new_area.end() && new_file->second == bytes))
          << "killed after " << kill_after_ms << " ms: " << name;
    }
  }
}

}  // namespace
}  // namespace tervano::testing
