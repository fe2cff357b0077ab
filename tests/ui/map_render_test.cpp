// The pictures of the maps: class colours at known cells, the legend
// against classes.csv, the change map, the colour ramp, the scale bar.
#include "map_render.h"

#include <gtest/gtest.h>

#include <QImage>

#include "run_results.h"
#include "view_fixture.h"

namespace tervano::testing {
namespace {

using MapRenderTest = TempDirTest;

const QColor FOREST(0x1b, 0x78, 0x37);
const QColor CROPS(0xdf, 0xc2, 0x7d);

// Follows the map of year 1 from cells to pixels, then to the legend's labels, colours and counts.
TEST_F(MapRenderTest, LandCoverCellsTakeTheirClassColoursAndTheLegendFollowsClassesCsv) {
  Write_small_run();
  const Run_results run(".");
  ASSERT_TRUE(run.Classes_problem().isEmpty()) << run.Classes_problem().toStdString();
  QString error;
  const Rendered_map map = run.Render(Map_kind::land_cover, 1, 0, 0, error);
  ASSERT_FALSE(map.image.isNull()) << error.toStdString();
  // QSize is width by height, so 3 rows of 4 columns make 4 x 3: one pixel for each cell, with no
  // scaling yet.
  EXPECT_EQ(map.image.size(), QSize(4, 3));
  struct Cell {
    int row, col;
    QColor colour;
  };
  // Cells are given as row and column, but pixelColor() takes x first, so the two change places in
  // the call.
  for (const Cell& cell :
       {Cell{0, 0, FOREST}, Cell{0, 1, CROPS}, Cell{1, 1, FOREST}, Cell{2, 2, CROPS}})
    EXPECT_EQ(map.image.pixelColor(cell.col, cell.row), cell.colour) << cell.row << "," << cell.col;
  EXPECT_EQ(map.image.pixelColor(3, 2).alpha(), 0) << "no data is left transparent";

  ASSERT_EQ(map.legend.size(), 2u);
  EXPECT_EQ(map.legend[0].label, "Forest");
  EXPECT_EQ(map.legend[0].colour, FOREST);
  // The counts 5 and 6 add up to 11 of the 12 cells; the cell without data is in neither.
  EXPECT_EQ(map.legend[0].cells, 5);
  EXPECT_EQ(map.legend[1].label, "Crops, irrigated");
  EXPECT_EQ(map.legend[1].colour, CROPS);
  EXPECT_EQ(map.legend[1].cells, 6);
  EXPECT_EQ(map.title, "Land cover 2001");
  EXPECT_EQ(map.cell_side, 100);
}

// The codes 0 and 1 are the run's types and get numbered names. The 7 is no type of the run, so
// its two cells get a legend entry of their own after the types.
TEST_F(MapRenderTest, WithoutClassesCsvTypesAreNumberedInThePaletteAndStrayValuesListed) {
  Write_small_run();
  std::filesystem::remove("classes.csv");
  Write_file("cov_all.3",
             "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n"
             "0 1 7 7\n0 0 1 1\n0 0 1 -9999\n");
  const Run_results run(".");
  QString error;
  const Rendered_map map = run.Render(Map_kind::land_cover, 3, 0, 0, error);
  ASSERT_EQ(map.legend.size(), 3u);
  EXPECT_EQ(map.legend[0].label, "type 0");
  EXPECT_EQ(map.legend[0].colour, Palette_colour(0));
  EXPECT_EQ(map.legend[1].label, "type 1");
  EXPECT_EQ(map.legend[1].colour, Palette_colour(1));
  EXPECT_EQ(map.legend[2].label, "value 7");
  EXPECT_EQ(map.legend[2].cells, 2);
  EXPECT_EQ(map.image.pixelColor(0, 0), Palette_colour(0));
  // Cell (0, 2) holds a 7. The stray value is drawn in the colour its legend entry shows, not left
  // transparent like no data.
  EXPECT_EQ(map.image.pixelColor(2, 0), map.legend[2].colour);
}

// A study area never run, without classes.csv: main.1 names the types.
TEST_F(MapRenderTest, BeforeAnyRunWithoutClassesCsvTheTypesOfMain1AreDrawnInThePalette) {
  // With the log and classes.csv both gone, main.1 is what remains to tell which codes are types.
  // Without it the cells could only be listed as unknown values.
  Write_small_run();
  std::filesystem::remove("classes.csv");
  std::filesystem::remove("log.fil");
  Write_file("main.1",
             "2 1 0 0\n3 4\n1\n0 0\n0 1\n0.5 0.5\n0 1.0 1.0\n2000 2002\n0\n0\n0\n0\n0\n0\n");
  const Run_results run(".");
  ASSERT_EQ(run.Classes().size(), 2u);
  EXPECT_EQ(run.Classes()[1].name, "type 1");
  QString error;
  const Rendered_map map = run.Render(Map_kind::land_cover, 0, 0, 0, error);
  ASSERT_EQ(map.legend.size(), 2u) << "no cell is an unknown value";
  EXPECT_EQ(map.image.pixelColor(0, 0), Palette_colour(0));
  EXPECT_EQ(map.image.pixelColor(2, 0), Palette_colour(1));
}

// "green" is not a colour of the #rrggbb form. One bad field sets the whole file aside: even the
// readable name Forest is not used, and type 0 gets its numbered name.
TEST_F(MapRenderTest, ABrokenClassesCsvIsReportedAndThePaletteStandsIn) {
  Write_small_run();
  Write_file("classes.csv", "type,name,colour\n0,Forest,green\n");
  const Run_results run(".");
  EXPECT_NE(run.Classes_problem().indexOf("classes.csv"), -1)
      << run.Classes_problem().toStdString();
  ASSERT_EQ(run.Classes().size(), 2u);
  EXPECT_EQ(run.Classes()[0].name, "type 0");
}

// The year asked for is compared with the initial map. The 2 changed and 9 unchanged cells make up
// the 11 cells that hold data.
TEST_F(MapRenderTest, ChangeMapColoursEachKindOfChangeAndGreysUnchangedCells) {
  Write_small_run();
  const Run_results run(".");
  QString error;
  const Rendered_map map = run.Render(Map_kind::change, 2, 0, 0, error);
  ASSERT_FALSE(map.image.isNull()) << error.toStdString();
  // 0 -> 2: two cells of the top row turned from forest to crops.
  ASSERT_EQ(map.legend.size(), 2u);
  EXPECT_EQ(map.legend[0].label, QString::fromUtf8("Forest \u2192 Crops, irrigated"));
  EXPECT_EQ(map.legend[0].cells, 2);
  EXPECT_EQ(map.legend[1].label, "unchanged");
  EXPECT_EQ(map.legend[1].cells, 9);
  EXPECT_EQ(map.image.pixelColor(0, 0), map.legend[0].colour);
  EXPECT_EQ(map.image.pixelColor(1, 0), map.legend[0].colour);
  // This cell is Crops in both years, so it takes the grey and not its class colour.
  EXPECT_EQ(map.image.pixelColor(2, 0), Unchanged_colour());
  EXPECT_EQ(map.image.pixelColor(3, 2).alpha(), 0);
  EXPECT_EQ(map.title, QString::fromUtf8("Change 2000 \u2192 2002"));
}

// A value's place on the ramp is (value - low) / (high - low): with ages from 1 to 9, the 5 lands
// at (5 - 1) / (9 - 1) = 0.5. The no-data cell must stay out of the range, or low would not be 1.
TEST_F(MapRenderTest, ContinuousMapsSpanTheRampFromTheirSmallestToTheirLargestValue) {
  Write_small_run();
  const Run_results run(".");
  QString error;
  const Rendered_map map = run.Render(Map_kind::age, 1, 0, 0, error);
  ASSERT_TRUE(map.ramp.has_value());
  EXPECT_EQ(map.ramp->low, 1);
  EXPECT_EQ(map.ramp->high, 9);
  EXPECT_EQ(map.image.pixelColor(1, 1), Ramp_colour(1.0));  // 9
  EXPECT_EQ(map.image.pixelColor(1, 0), Ramp_colour(0.0));  // 1
  EXPECT_EQ(map.image.pixelColor(0, 1), Ramp_colour(0.5));  // 5
  EXPECT_EQ(map.image.pixelColor(3, 2).alpha(), 0);
  // The ramp runs from dark to light.
  EXPECT_LT(Ramp_colour(0).lightness(), Ramp_colour(0.5).lightness());
  EXPECT_LT(Ramp_colour(0.5).lightness(), Ramp_colour(1).lightness());
}

// The bar takes the largest such length that still fits. For 450 that is 200, as 500 would be too
// long; 5000 fits exactly and is kept, and 0.7 shows that lengths below one work too.
TEST(ScaleBarTest, LengthIsOneTwoOrFiveTimesAPowerOfTenWithinTheLongest) {
  const std::pair<double, double> cases[] = {{1234, 1000}, {450, 200}, {999, 500},
                                             {5000, 5000}, {0.7, 0.5}, {19, 10}};
  for (auto [longest, length] : cases)
    EXPECT_DOUBLE_EQ(Scale_bar_length(longest), length) << longest;
  // Metres are used below a kilometre and kilometres above: 2000 is written as "2 km".
  EXPECT_EQ(Distance_text(500), "500 m");
  EXPECT_EQ(Distance_text(2000), "2 km");
}

TEST_F(MapRenderTest, ComposedPictureDrawsTheCellsAtTheirScaleBesideTheLegend) {
  Write_small_run();
  const Run_results run(".");
  QString error;
  const Rendered_map map = run.Render(Map_kind::land_cover, 1, 0, 0, error);
  // The scale of 10 turns each map pixel into a block of 10 x 10 picture pixels.
  const QImage picture = Compose_map_picture(map, 10);
  // Each cell is a 10 x 10 block: the forest cell (1, 0) and the crops cell
  // (0, 1) both appear as blocks of their colour.
  int forest = 0, crops = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      // A comparison counts as 0 or 1, so the sums are the numbers of pixels with exactly these
      // colours.
      forest += picture.pixelColor(x, y) == FOREST;
      crops += picture.pixelColor(x, y) == CROPS;
    }
  // Five forest and six crops cells of 100 pixels, and a legend swatch each
  // (13 x 13 inside its frame).
  EXPECT_GE(forest, 500);
  EXPECT_GE(crops, 600);
  // The upper bound catches blocks drawn too large. At 11 x 11 the five forest cells alone would
  // give 605 pixels and a 13 x 13 swatch 169 more, 774 in all, above the limit of 696.
  EXPECT_LT(forest, 500 + 14 * 14);
  // The cells take 4 * 10 = 40 pixels across, so a wider picture has room for something beside
  // them.
  EXPECT_GT(picture.width(), 40);
}

}  // namespace
}  // namespace tervano::testing
