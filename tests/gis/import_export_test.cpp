// tervano-import and tervano-export on data made with GDAL: the study area
// written, run with the batch program, and read back as GeoTIFFs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "export.h"
#include "gis_fixture.h"
#include "import.h"
#include "input/text_grid.h"

namespace tervano::testing {
namespace {

using gis::GisError;
namespace fs = std::filesystem;

// Make_raster takes its no-data value by pointer, with null meaning none, so the value 0 needs an
// object whose address can be passed.
const double ZERO = 0;

class ImportTest : public GisTest {
 protected:
  // Holds the least an import needs. A test must write classes_in.csv and the land cover before
  // importing, and adds factors, regions or protected areas to the returned copy itself.
  gis::ImportRequest Request(const std::string& land_cover = "lc.tif") {
    gis::ImportRequest request;
    request.land_cover = land_cover;
    request.class_table = "classes_in.csv";
    request.output_dir = "run";
    request.quiet = true;
    return request;
  }
};

// A 3 x 4 land cover of UTM cells of 30 m; 0 is no data.
const std::vector<double> LAND_COVER = {10, 10, 20, 30, 20, 20, 10, 0, 30, 10, 20, 20};
// Raster values 20 and 30 share a row and both become type 1, and the quoted name holds a comma,
// so value lists and CSV quoting are both exercised. Value 0 has no row: a raster holding it must
// declare it as no data.
const char* const TABLE =
    "value,type,name,colour\n10,0,Forest,#1b7837\n20 30,1,\"Crops, mixed\",#dfc27d\n";

TEST_F(ImportTest, StudyAreaRunsAndComesBackAsGeoTiffs) {
  Write_file("classes_in.csv", TABLE);
  // The empty braces give the default RasterGrid: 3 rows of 4 cells of 30 m with the north-west
  // corner at 500000, 4100000. The single 0 in LAND_COVER is at index 7, which is row 1, column 3.
  Make_raster("lc.tif", {}, GDT_Byte, LAND_COVER, &ZERO);
  std::vector<double> factor(12);
  // Each cell gets a different value, from 0.05 to 1.15, so a shifted or flipped grid cannot pass
  // the comparison below.
  for (int i = 0; i < 12; ++i) factor[i] = i * 0.1 + 0.05;
  Make_raster("factor.tif", {}, GDT_Float32, factor);
  // Protects the north-west cell.
  Make_rectangles("protected.geojson", 32633, {{500000, 4099970, 500030, 4100000, 1}});

  gis::ImportRequest request = Request();
  request.factors = {{"factor.tif", false}};
  request.protected_areas = "protected.geojson";
  const gis::ImportSummary summary = gis::Import_study_area(request);
  // Of the 12 cells only the no-data one is outside; the protected cell still counts. A cell of 30
  // m x 30 m is 900 square metres, or 0.09 ha.
  EXPECT_EQ(summary.cells_inside, 11);
  EXPECT_DOUBLE_EQ(summary.cell_area_ha, 0.09);
  EXPECT_FALSE(summary.beyond_classic_limits);

  // The 35 characters end just after "0 1". The corner written is the south-west one: 4100000 - 3
  // * 30 = 4099910.
  EXPECT_EQ(Read_file("run/main.1").substr(0, 35), "2 1 1 1\n3 4\n0.09\n500000 4099910\n0 1");
  // Value 10 becomes 0, 20 and 30 become 1, and the no-data cell becomes -9999. The protected
  // first cell keeps its type here.
  EXPECT_EQ(Grid_values("run/cov_all.0"),
            (std::vector<double>{0, 0, 1, 1, 1, 1, 0, -9999, 1, 0, 1, 1}));
  // A protected cell is marked -9998, which keeps it distinct from -9999 outside the study area.
  EXPECT_EQ(Grid_values("run/region.fil"),
            (std::vector<double>{-9998, 0, 0, 0, 0, 0, 0, -9999, 0, 0, 0, 0}));
  // Unlike the region grid, the age grid gives the protected cell and the no-data cell the same
  // -9999.
  EXPECT_EQ(Grid_values("run/age.0"),
            (std::vector<double>{-9999, 0, 0, 0, 0, 0, 0, -9999, 0, 0, 0, 0}));
  TextGrid<float> factor_grid;
  ASSERT_EQ(Read_text_grid("run/sc1gr0.fil", {}, factor_grid), std::nullopt);
  // factor.tif does have a value at index 7 (0.75), but the land cover has none there, so the
  // import masks it. The cast matters because the raster stores 32-bit floats: a double such as
  // 0.15 would not compare equal.
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(factor_grid.values[i], i == 7 ? -9999.0f : static_cast<float>(factor[i])) << i;
  // The areas come from counting cells: 4 of type 0 give 4 * 0.09 = 0.36 ha and 7 of type 1 give
  // 0.63 ha. The protected cell is included in the first.
  EXPECT_EQ(Read_file("run/demand.in1").substr(0, 23), "10\n0.360000 0.630000\n0.");
  EXPECT_EQ(Read_file("run/classes.csv"),
            "type,name,colour\n0,Forest,#1b7837\n1,\"Crops, mixed\",#dfc27d\n");
  OGRSpatialReference utm;
  utm.importFromEPSG(32633);
  EXPECT_TRUE(gis::Read_prj("run/cov_all.prj").IsSame(&utm));
  EXPECT_TRUE(gis::Read_prj("run/sc1gr0.prj").IsSame(&utm));

  ProgramCall run{TERVANO_BATCH_PROGRAM, {"demand.in1", "region.fil"}};
  // The arguments are bare file names, so the program has to start inside the run directory to
  // find them.
  run.directory = "run";
  const ProgramEnd ran = Run_program(run, 600);
  // An assertion rather than an expectation, since the export below needs the maps this run
  // writes.
  ASSERT_EQ(ran.status, 0) << ran.err;

  gis::ExportRequest export_request;
  export_request.run_dir = "run";
  export_request.output_dir = "maps";
  export_request.quiet = true;
  const gis::ExportSummary exported = gis::Export_run(export_request);
  EXPECT_EQ(exported.written.size(), 22u);  // cov_all and age of years 0 to 10
  for (const std::string year : {"0", "10"}) {
    GDALDatasetUniquePtr map = gis::Open_raster("maps/cov_all." + year + ".tif");
    double transform[6];
    ASSERT_EQ(map->GetGeoTransform(transform), CE_None);
    // GDAL's order is west edge, cell width, rotation, north edge, rotation, negative cell height.
    // As main.1 stores the south edge, the export has to add the 3 rows back: 4099910 + 90 =
    // 4100000.
    EXPECT_EQ(std::vector<double>(transform, transform + 6),
              (std::vector<double>{500000, 30, 0, 4100000, 0, -30}));
    EXPECT_TRUE(map->GetSpatialRef()->IsSame(&utm));
    // The band, its colour table and its category names belong to the dataset, so they are valid
    // only while map is open.
    GDALRasterBand* band = map->GetRasterBand(1);
    int has_nodata = 0;
    EXPECT_EQ(band->GetNoDataValue(&has_nodata), -9999);
    EXPECT_TRUE(has_nodata);
    const GDALColorTable* colours = band->GetColorTable();
    ASSERT_NE(colours, nullptr);
    // Colour entries and category names are indexed by type number, so entry 1 must hold the
    // #dfc27d of the crops row.
    const GDALColorEntry* crops = colours->GetColorEntry(1);
    EXPECT_EQ(std::vector<short>({crops->c1, crops->c2, crops->c3}),
              (std::vector<short>{0xdf, 0xc2, 0x7d}));
    char** names = band->GetCategoryNames();
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(names[0], "Forest");
    EXPECT_STREQ(names[1], "Crops, mixed");
    EXPECT_EQ(Raster_values(*map), Grid_values("run/cov_all." + year));
  }
  GDALDatasetUniquePtr age = gis::Open_raster("maps/age.10.tif");
  EXPECT_EQ(Raster_values(*age), Grid_values("run/age.10"));
}

// A rerun stopped in year 2 leaves the earlier run's maps of years 2 and 3:
// the export of the run takes the maps its log says it wrote, and says of
// an earlier run's map named on the command line whose it is.
TEST_F(ImportTest, ExportTakesTheMapsTheRunsLogSaysItWrote) {
  fs::create_directory("run");
  Write_file("run/main.1",
             "2 1 0 0\n2 2\n1.0\n1000 2000\n0 1\n0.5 0.5\n0 1 3\n2000 2003\n0\n0\n0\n0\n0\n0\n");
  // All four years get the same contents, and main.1 spans 2000 to 2003, so neither the files nor
  // main.1 tell which maps are left over; only the log does.
  for (const std::string year : {"0", "1", "2", "3"}) {
    Write_file("run/cov_all." + year, "0 1\n1 0\n");
    Write_file("run/age." + year, "1 2\n3 4\n");
  }
  // Year 1 ends with differences of 0.00, within the limits of 1 and 3. Year 2 is still at 50.00
  // when the error line comes, so the last finished year is 1.
  Write_file("run/log.fil",
             " list of cover types: 0 1 \n"
             " maximum average difference in demand allowed: 1.000000\n"
             " maximum individual difference in demand allowed: 3.000000\n"
             " start: 2000 end: 2003 \n\nfraction occupied by land use type 0: 0.5\n"
             "\n\n\n__++__   simulation for year 1  __+__ \n"
             "1       2.0  -       2.0  -  0.501    -  0.500    -  0.00 0.00 \n"
             "\nfraction occupied by land use type 0: 0.5\n"
             "\n\n\n__++__   simulation for year 2  __+__ \n"
             "1       2.0  -       2.0  -  0.501    -  0.500    -  50.00 50.00 \n"
             "\nERROR: no solution; program terminated");
  gis::ExportRequest request;
  request.run_dir = "run";
  request.output_dir = "maps";
  request.quiet = true;
  gis::ExportSummary exported = gis::Export_run(request);
  // Sorting makes the check independent of the order in which the maps are written.
  std::sort(exported.written.begin(), exported.written.end());
  EXPECT_EQ(exported.written,
            (std::vector<std::string>{"maps/age.0.tif", "maps/age.1.tif", "maps/cov_all.0.tif",
                                      "maps/cov_all.1.tif"}));
  EXPECT_FALSE(File_exists("maps/cov_all.3.tif"));

  // Naming a map bypasses the selection by the log: cov_all.3 is exported after all, and a note
  // tells that it is from an earlier run.
  request.maps = {"cov_all.3"};
  exported = gis::Export_run(request);
  EXPECT_EQ(exported.written, std::vector<std::string>{"maps/cov_all.3.tif"});
  EXPECT_NE(std::find(exported.notes.begin(), exported.notes.end(),
                      "cov_all.3 is not a map of the run that log.fil records (the run stopped "
                      "in year 2 of 3): it is left from an earlier run"),
            exported.notes.end());
}

TEST_F(ImportTest, LayersAreAlignedToTheLandCoverGrid) {
  Write_file("classes_in.csv", TABLE);
  // With one value everywhere all 12 cells are inside, so no masking hides a resampling error.
  Make_raster("lc.tif", {}, GDT_Byte, std::vector<double>(12, 10));
  // Regions in another coordinate system (ETRS89 / UTM 33N): west and east
  // halves, boundaries in the middle of cells.
  Make_rectangles("regions.geojson", 25833,
                  {{499990, 4099900, 500060, 4100010, 0}, {500060, 4099900, 500130, 4100010, 1}});
  // A grid of 60 m cells whose value is the distance of the cell centre
  // east of x = 500000: bilinear resampling of a linear field is exact, so
  // each cell of 30 m gets its own centre's distance; nearest neighbour
  // takes the column of the nearest coarse centre.
  const RasterGrid coarse{499970, 4100030, 60, 4, 3, 32633};
  std::vector<double> distance, column;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      // The centre of coarse column c lies at 499970 + 60 * c + 30 = 500000 + 60 * c, hence a
      // distance of 60 * c.
      distance.push_back(60.0 * c);
      column.push_back(c);
    }
  Make_raster("distance.tif", coarse, GDT_Float32, distance);
  Make_raster("column.tif", coarse, GDT_Int16, column);

  gis::ImportRequest request = Request();
  // The flag picks the resampling: false interpolates, true takes the nearest cell, as codes need.
  // The position in the list gives the output number, sc1gr0 and then sc1gr1.
  request.factors = {{"distance.tif", false}, {"column.tif", true}};
  request.regions = "regions.geojson";
  request.region_field = "zone";
  const gis::ImportSummary summary = gis::Import_study_area(request);
  EXPECT_EQ(summary.regions, 2);
  EXPECT_TRUE(summary.beyond_classic_limits);  // two regions
  // The rectangles meet at x = 500060, the edge between columns 1 and 2, so every row splits into
  // two and two.
  EXPECT_EQ(Grid_values("run/region.fil"),
            (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}));
  // The fine centres lie 15, 45, 75 and 105 m east of x = 500000. For the second, 0.25 * 0 + 0.75
  // * 60 = 45.
  EXPECT_EQ(Grid_values("run/sc1gr0.fil"),
            (std::vector<double>{15, 45, 75, 105, 15, 45, 75, 105, 15, 45, 75, 105}));
  // Coarse centres are at 0, 60 and 120 m: 15 is nearest to the first, 45 and 75 to the second,
  // 105 to the third.
  EXPECT_EQ(Grid_values("run/sc1gr1.fil"),
            (std::vector<double>{0, 1, 1, 2, 0, 1, 1, 2, 0, 1, 1, 2}));
  // The map holds no crops: the type is left out.
  EXPECT_EQ(Read_file("run/year0_areas.csv"),
            "region,type,name,area_ha\n0,0,\"Forest\",0.54\n1,0,\"Forest\",0.54\n");
}

// GDAL writes an integer raster stored as floats with values such as "1.0"
// and, without a no-data value, a header of five lines.
TEST_F(ImportTest, IntegersStoredAsFloatsInATextGrid) {
  Write_file("classes_in.csv", TABLE);
  Make_raster("float.tif", {}, GDT_Float32, {10, 20, 30, 10, 10, 10, 20, 20, 30, 30, 10, 20});
  GDALDatasetUniquePtr source = gis::Open_raster("float.tif");
  GDALDriver* aaigrid = GetGDALDriverManager()->GetDriverByName("AAIGrid");
  // The returned dataset is a temporary, closed at the end of this statement; that flushes lc.asc
  // before it is read below.
  GDALDatasetUniquePtr(
      aaigrid->CreateCopy("lc.asc", source.get(), false, nullptr, nullptr, nullptr));
  const std::string text = Read_file("lc.asc");
  // Guards the premise: if GDAL wrote plain integers, the rest of the test would prove nothing.
  ASSERT_NE(text.find("10.0"), std::string::npos) << text;
  // Counting a sixth header line here would swallow the first row of cells.
  EXPECT_EQ(Parse_grid_header(text).lines, 5);

  gis::Import_study_area(Request("lc.asc"));
  EXPECT_EQ(Grid_values("run/cov_all.0"),
            (std::vector<double>{0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1}));
}

// One faulty input and the start of the message it must give. An empty region_field means no
// region layer is made or requested.
struct RefusalCase {
  const char* name;
  const char* table;
  RasterGrid land_cover;
  std::vector<double> land_cover_values;
  RasterGrid factor;  // side 0: no factor
  const char* region_field;
  const char* message;
};

TEST_F(ImportTest, RefusesWithOneClearLine) {
  const RasterGrid utm;
  const RasterGrid degrees{14, 37, 0.001, 4, 3, 4326};
  const RasterGrid far_away{600000, 4100000, 30, 4, 3, 32633};
  // Covers columns 0 and 1 only, leaving 2 columns x 3 rows = 6 cells without a value, the first
  // at row 0, column 2.
  const RasterGrid west_half{500000, 4100000, 30, 2, 3, 32633};
  const RasterGrid without_crs{500000, 4100000, 30, 4, 3, 0};
  const RasterGrid none{0, 0, 0, 0, 0, 0};
  const std::vector<double> classes(12, 10);
  std::vector<double> unknown = classes;
  unknown[5] = 40;
  const RefusalCase cases[] = {
      {"unknown value", TABLE, utm, unknown, none, "",
       "lc.tif: value 40 is missing from the class table classes_in.csv"},
      {"degrees", TABLE, degrees, classes, none, "",
       "lc.tif: cells measured in degrees have no single area"},
      {"no overlap", TABLE, utm, classes, far_away, "",
       "factor.tif: does not overlap the land cover"},
      {"partial factor", TABLE, utm, classes, west_half, "",
       "factor.tif: has no value for 6 cells of the study area (the first at row 0, column 2)"},
      {"factor without crs", TABLE, utm, classes, without_crs, "",
       "factor.tif: has no coordinate system and the land cover has one"},
      {"gap in types", "value,type,name,colour\n10,0,A,#000000\n20,2,B,#ffffff\n", utm, classes,
       none, "", "classes_in.csv: types must be numbered 0, 1, ... without gaps; 1 is missing"},
      {"no such attribute", TABLE, utm, classes, none, "nope",
       "regions.geojson: layer areas has no attribute nope"},
  };
  // All cases share one directory and overwrite its files. A factor.tif left by an earlier case
  // does no harm, because each request is new and names only the layers of its own case.
  for (const RefusalCase& c : cases) {
    Write_file("classes_in.csv", c.table);
    Make_raster("lc.tif", c.land_cover, GDT_Int16, c.land_cover_values);
    gis::ImportRequest request = Request();
    if (c.factor.side > 0) {
      Make_raster("factor.tif", c.factor, GDT_Float32,
                  std::vector<double>(c.factor.ncols * c.factor.nrows, 1));
      request.factors = {{"factor.tif", false}};
    }
    if (*c.region_field != '\0') {
      Make_rectangles("regions.geojson", 32633, {{500000, 4099910, 500120, 4100000, 0}});
      request.regions = "regions.geojson";
      request.region_field = c.region_field;
    }
    try {
      gis::Import_study_area(request);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": imported";
    } catch (const GisError& error) {
      // Compares only as many characters as the expected text has, so a message may go on after
      // it.
      EXPECT_EQ(std::string(error.what()).substr(0, std::string(c.message).size()), c.message)
          << c.name;
    }
  }
}

// A main.1 whose grid, cell area or corner no study area holds is refused
// before any of it is converted, in the words of the model's reader.
TEST_F(ImportTest, ExportRefusesAGridBeyondAStudyArea) {
  // Each head is the first four lines of main.1. The messages count values from 1 across lines:
  // four counts, rows (5), columns (6), cell area (7), then the corner (8 and 9).
  const struct {
    const char* head;
    const char* message;
  } cases[] = {
      {"1 1 0 0\n1e300 4\n0.09\n0 0\n", "value 5 \"1e300\" is not an integer"},
      {"1 1 0 0\n3 -4\n0.09\n0 0\n", "counts and grid dimensions must be at least 1"},
      {"1 1 0 0\n50000 50000\n0.09\n0 0\n", "50000 x 50000 cells: beyond the largest study area"},
      {"1 1 0 0\n3 4\n1e39\n0 0\n", "value 7 \"1e39\" is not a number"},
      {"1 1 0 0\n3 4\n0.09\n0 -1e300\n", "value 9 \"-1e300\" is not a number"},
  };
  std::filesystem::create_directory("run");
  // A sound 3 x 4 map, so that a missing map cannot be the reason for the refusal.
  Write_file("run/cov_all.0", "0 0 0 0\n0 0 0 0\n0 0 0 0\n");
  for (const auto& c : cases) {
    // The tail is the same for all cases, which leaves the head as the only difference between
    // them.
    Write_file("run/main.1", std::string(c.head) + "0\n0.5\n0 0.5 1\n0 1\n0\n1\n0\n0\n0\n0\n");
    gis::ExportRequest request;
    request.run_dir = "run";
    request.output_dir = "maps";
    request.quiet = true;
    try {
      gis::Export_run(request);
      ADD_FAILURE() << c.head << ": exported";
    } catch (const GisError& error) {
      // Here the whole message must match, including the path of the file at fault.
      EXPECT_EQ(std::string(error.what()), std::string("run/main.1: ") + c.message) << c.head;
    }
  }
}

}  // namespace
}  // namespace tervano::testing
