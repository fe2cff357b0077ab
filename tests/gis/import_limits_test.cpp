// tervano-import refuses, with its reason, what no run can take, leaves out
// the types of the class table that the study area lacks, and makes
// regions only of whole region numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "child_process.h"
#include "gis_fixture.h"
#include "import.h"

namespace tervano::testing {
namespace {

using gis::GisError;

const char* const TWO_TYPES = "value,type,name,colour\n10,0,Forest,#1b7837\n20,1,Crops,#dfc27d\n";

class ImportLimitsTest : public GisTest {
 protected:
  static gis::ImportRequest Request() {
    gis::ImportRequest request;
    request.land_cover = "lc.tif";
    request.class_table = "classes.csv";
    request.output_dir = "run";
    request.quiet = true;
    return request;
  }

  // The message of the import's failure, or "imported".
  static std::string Failure(const gis::ImportRequest& request) {
    try {
      gis::Import_study_area(request);
    } catch (const GisError& error) {
      return error.what();
    }
    return "imported";
  }

  // A GeoJSON layer in UTM 33 N of two rectangles that split the default
  // 3 x 4 grid into a west and an east half, with the given JSON values of
  // the attribute "zone".
  static void Write_halves(const std::string& name, const std::string& west,
                           const std::string& east) {
    const auto feature = [](int id, int x0, int x1, const std::string& zone) {
      return "{\"type\":\"Feature\",\"id\":" + std::to_string(id) +
             ",\"properties\":{\"zone\":" + zone +
             "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[" + std::to_string(x0) +
             ",4099910],[" + std::to_string(x1) + ",4099910],[" + std::to_string(x1) +
             ",4100000],[" + std::to_string(x0) + ",4100000],[" + std::to_string(x0) +
             ",4099910]]]}}";
    };
    Write_file(name,
               "{\"type\":\"FeatureCollection\",\"crs\":{\"type\":\"name\",\"properties\":"
               "{\"name\":\"urn:ogc:def:crs:EPSG::32633\"}},\"features\":[" +
                   feature(1, 500000, 500060, west) +
                   (east.empty() ? "" : "," + feature(2, 500060, 500120, east)) + "]}");
  }

  static bool Has_note(const gis::ImportSummary& summary, const std::string& note) {
    for (const std::string& given : summary.notes)
      if (given == note) return true;
    ADD_FAILURE() << "no note \"" << note << "\" among " << summary.notes.size();
    return false;
  }

  static ProgramEnd Check(const std::string& dir, bool large = false) {
    std::vector<std::string> arguments = {"--check", "demand.in1", "region.fil"};
    if (large) arguments.insert(arguments.begin(), "--large");
    ProgramCall check{TERVANO_BATCH_PROGRAM, arguments};
    check.directory = dir;
    return Run_program(check, 600);
  }
};

// Grids, values and tables that no run can take: each refused with its
// reason before anything is written.
TEST_F(ImportLimitsTest, RefusesWhatNoRunCanTake) {
  struct Case {
    const char* name;
    RasterGrid land_cover;
    std::vector<double> land_cover_values;  // empty: twelve cells of type 0
    const char* table;                      // nullptr: TWO_TYPES
    std::vector<double> factor;             // empty: no factor
    const char* message;
  };
  RasterGrid nan_corner;
  nan_corner.west = NAN;
  RasterGrid far_corner;
  far_corner.west = 1e308;
  RasterGrid tiny_cells;
  tiny_cells.side = 1e-200;
  RasterGrid huge_cells;
  huge_cells.side = 1e30;
  std::vector<double> beyond_float(12, 1);
  beyond_float[5] = 3.5e38;
  std::vector<double> infinite(12, 1);
  infinite[11] = INFINITY;
  std::vector<double> beyond_long_long(12, 10);
  beyond_long_long[2] = 1e300;
  std::string sixty_five_types = "value,type,name,colour\n";
  std::vector<double> sixty_five_values;
  for (int t = 0; t < 65; ++t) {
    sixty_five_types += std::to_string(t) + "," + std::to_string(t) + ",T,#000000\n";
    sixty_five_values.push_back(t);
  }
  const Case cases[] = {
      {"NaN corner", nan_corner, {}, nullptr, {}, "lc.tif: the georeference holds nan"},
      {"corner beyond a float", far_corner, {}, nullptr, {}, "lc.tif: the corner (1e+308, "},
      {"cell area 0",
       tiny_cells,
       {},
       nullptr,
       {},
       "lc.tif: cells of 1e-200 m have an area of 0 ha"},
      {"cell area beyond a float",
       huge_cells,
       {},
       nullptr,
       {},
       "lc.tif: cells of 1e+30 m have an area of 1e+56 ha"},
      {"factor beyond a float",
       {},
       {},
       nullptr,
       beyond_float,
       "factor.tif: row 1, column 1: value 3.5e+38 does not fit a factor grid"},
      {"infinite factor",
       {},
       {},
       nullptr,
       infinite,
       "factor.tif: row 2, column 3: value inf does not fit a factor grid"},
      {"land-cover value beyond any class",
       {},
       beyond_long_long,
       nullptr,
       {},
       "lc.tif: value 1e+300 is missing from the class table classes.csv"},
      {"absurd type number",
       {},
       {},
       "value,type,name,colour\n10,0,A,#000000\n20,2147483647,B,#ffffff\n",
       {},
       "classes.csv: types must be numbered 0, 1, ... without gaps; 1 is missing"},
      {"65 types present",
       {1, 4100000, 30, 65, 1, 32633},
       sixty_five_values,
       sixty_five_types.c_str(),
       {},
       "lc.tif: 65 types are present, beyond the largest study area (64 types)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write_file("classes.csv", c.table != nullptr ? c.table : TWO_TYPES);
    const std::vector<double> values =
        c.land_cover_values.empty() ? std::vector<double>(12, 10) : c.land_cover_values;
    Make_raster("lc.tif", c.land_cover, GDT_Float64, values);
    gis::ImportRequest request = Request();
    if (!c.factor.empty()) {
      Make_raster("factor.tif", {}, GDT_Float64, c.factor);
      request.factors = {{"factor.tif", true}};
    }
    const std::string message = Failure(request);
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << message;
    EXPECT_FALSE(File_exists("run/main.1"));
  }
}

// A land cover too large for any study area: a reason in words, never an
// exception's own text.
TEST_F(ImportLimitsTest, RefusesGridsBeyondTheLargestStudyArea) {
  Write_file("classes.csv", TWO_TYPES);
  // A VRT of 100000 x 100000 cells costs nothing until it is read.
  Write_file("lc.vrt",
             "<VRTDataset rasterXSize=\"100000\" rasterYSize=\"100000\">"
             "<GeoTransform>500000, 30, 0, 4100000, 0, -30</GeoTransform>"
             "<VRTRasterBand dataType=\"Byte\" band=\"1\"/></VRTDataset>\n");
  gis::ImportRequest request = Request();
  request.land_cover = "lc.vrt";
  EXPECT_EQ(Failure(request),
            "lc.vrt: 100000 x 100000 cells are beyond the largest study area (2147483647 "
            "cells); cut or coarsen it first");
}

// AddressSanitizer ends a program whose allocation fails instead of
// throwing, so this runs in the plain builds only.
TEST_F(ImportLimitsTest, SaysWhenTheGridsCannotBeHad) {
#ifdef TERVANO_UNDER_ASAN
  GTEST_SKIP() << "a failed allocation ends a sanitized program";
#endif
  Write_file("classes.csv", TWO_TYPES);
  Write_file("lc.vrt",
             "<VRTDataset rasterXSize=\"40000\" rasterYSize=\"40000\">"
             "<GeoTransform>500000, 30, 0, 4100000, 0, -30</GeoTransform>"
             "<VRTRasterBand dataType=\"Byte\" band=\"1\"/></VRTDataset>\n");
  ProgramCall import{TERVANO_IMPORT_PROGRAM, {"-q", "-classes", "classes.csv", "lc.vrt", "run"}};
  import.in_child = [] { Limit_memory(rlim_t{2} << 30);
};
const ProgramEnd end = Run_program(import, 600);
EXPECT_EQ(end.status, 1);
EXPECT_EQ(end.err.rfind("tervano-import: lc.vrt: not enough memory to import 1600000000 cells", 0),
          0u)
    << end.err;
}  // namespace

// A class table whose types the map partly lacks, as a full legend does:
// the absent types are left out and said, the others renumbered in order,
// and the study area passes the check; the files follow the types present,
// not the table's rows.
TEST_F(ImportLimitsTest, TypesAbsentFromTheMapAreLeftOut) {
  std::string table = "value,type,name,colour\n";
  for (int t = 0; t < 10000; ++t)
    table += std::to_string(1000 + t) + "," + std::to_string(t) + ",Unused " + std::to_string(t) +
             ",#000000\n";
  table += "10,10000,Forest,#1b7837\n20,10001,Crops,#dfc27d\n";
  Write_file("classes.csv", table);
  Make_raster("lc.tif", {}, GDT_Int16, {10, 10, 20, 20, 10, 10, 20, 20, 10, 10, 10, 10});
  const gis::ImportSummary summary = gis::Import_study_area(Request());
  EXPECT_EQ(summary.types, 2);
  EXPECT_TRUE(Has_note(
      summary,
      "10000 types of classes.csv have no cell in the study area and are left out: 0 "
      "(Unused 0), 1 (Unused 1), 2 (Unused 2), 3 (Unused 3), 4 (Unused 4), 5 (Unused 5), 6 "
      "(Unused 6), 7 (Unused 7), 8 (Unused 8), 9 (Unused 9), ...; the types are numbered 0 "
      "to 1 as run/classes.csv lists them"));
  EXPECT_EQ(Read_file("run/classes.csv"), "type,name,colour\n0,Forest,#1b7837\n1,Crops,#dfc27d\n");
  EXPECT_EQ(Read_file("run/allow.txt"), "1 1\n1 1\n");
  EXPECT_EQ(Grid_values("run/cov_all.0"),
            (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0}));
  const ProgramEnd check = Check("run");
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// Region attributes that are no region number are refused naming the
// feature; a number written as text is one.
TEST_F(ImportLimitsTest, RegionAttributesMustBeRegionNumbers) {
  Write_file("classes.csv", TWO_TYPES);
  Make_raster("lc.tif", {}, GDT_Int16, std::vector<double>(12, 10));
  struct Case {
    const char* east;
    const char* message;
  };
  const Case cases[] = {
      {"\"north\"", "regions.geojson: feature 2: zone is \"north\", not a region number"},
      {"null", "regions.geojson: feature 2: zone has no value, not a region number"},
      {"1.5", "regions.geojson: feature 2: zone is 1.5, not a region number"},
      {"-1", "regions.geojson: feature 2: zone is -1, not a region number"},
      {"98",
       "regions.geojson: feature 2: zone is 98, not a region number (a whole number from "
       "0 to 97)"},
      {"\"1\"", "imported"},
  };
  for (const Case& c : cases) {
    Write_halves("regions.geojson", "0", c.east);
    gis::ImportRequest request = Request();
    request.regions = "regions.geojson";
    request.region_field = "zone";
    const std::string message = Failure(request);
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << c.east;
  }
  EXPECT_EQ(Grid_values("run/region.fil"),
            (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}));
}

// Without an attribute a layer makes one region, region 0; cells that no
// feature covers are counted and leave the study area, or fail the import.
TEST_F(ImportLimitsTest, CellsOutsideEveryRegion) {
  Write_file("classes.csv", TWO_TYPES);
  Make_raster("lc.tif", {}, GDT_Int16, {10, 20, 10, 10, 10, 20, 10, 10, 10, 20, 10, 10});
  Write_halves("regions.geojson", "7", "");

  gis::ImportRequest request = Request();
  request.regions = "regions.geojson";
  const gis::ImportSummary summary = gis::Import_study_area(request);
  EXPECT_EQ(summary.regions, 1);
  EXPECT_FALSE(summary.beyond_classic_limits);
  EXPECT_EQ(summary.cells_inside, 6);
  EXPECT_EQ(summary.cells_outside_regions, 6);
  EXPECT_TRUE(
      Has_note(summary,
               "6 cells of the study area (the first at row 0, column 2) lie outside every region "
               "of regions.geojson: they are left out of the study area (no data); "
               "-outside_regions refuse refuses such a layer"));
  EXPECT_EQ(Grid_values("run/region.fil"),
            (std::vector<double>{0, 0, -9999, -9999, 0, 0, -9999, -9999, 0, 0, -9999, -9999}));
  const ProgramEnd check = Check("run");
  EXPECT_EQ(check.status, 0) << check.out << check.err;

  const ProgramEnd refused =
      Run_program({TERVANO_IMPORT_PROGRAM,
                   {"-q", "-outside_regions", "refuse", "-regions", "regions.geojson", "-classes",
                    "classes.csv", "lc.tif", "refused"}});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "tervano-import: 6 cells of the study area (the first at row 0, column 2) lie "
            "outside every region of regions.geojson; give them a region, or leave them out "
            "with -outside_regions nodata\n");
  EXPECT_FALSE(File_exists("refused/main.1"));
  EXPECT_EQ(Run_program({TERVANO_IMPORT_PROGRAM, {"-outside_regions", "maybe"}}).status, 64);
}

}  // namespace tervano::testing
}  // namespace tervano::testing
