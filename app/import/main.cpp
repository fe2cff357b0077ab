// tervano-import: a study area from GIS data.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gdal_support.h"
#include "import.h"
#include "import_target.h"
#include "option_table.h"
#include "option_values.h"
#include "shared_options.h"
#include "tool_support.h"

namespace {

constexpr const char* PROGRAM = "tervano-import";
using tervano::tools::EXIT_FAILED;

// What the command line yields. The import itself gets only the first member; overwrite is used by
// the check of the target folder, and files keeps the operands as typed for the commands suggested
// at the end.
struct Request {
  tervano::gis::ImportRequest import;
  bool overwrite = false;
  std::vector<std::string> files;
};

using tervano::command_line::Given;
using tervano::command_line::UsageError;

// Makes an option with one text value that is stored in source. The string is held by reference,
// so it must outlive the option; here it is a field of main's Request.
tervano::command_line::Option Source(std::string name, std::string value, std::string help,
                                     std::string& source) {
  return tervano::command_line::Text_option(std::move(name), std::move(value), std::move(help),
                                            source);
}

tervano::command_line::Option Factor(std::string name, std::string help, bool categorical,
                                     std::vector<tervano::gis::FactorSource>& factors) {
  // categorical is copied because the parameter is gone when the option is used; factors is a
  // reference to the list in main's Request, which is still there.
  return {{std::move(name)}, "FILE", std::move(help), [&factors, categorical](const Given& given) {
            factors.push_back({given.value(), categorical});
          }};
}

tervano::command_line::Program Import_program(Request& request) {
  using namespace tervano::gis;
  // A short name for the part that most options fill. The lambdas below capture the object it
  // refers to, which belongs to the caller, so they stay valid after this function has returned.
  ImportRequest& import = request.import;
  return {
      .name = PROGRAM,
      .operands = "-classes TABLE LANDCOVER DST_DIR",
      .description =
          "Makes a Tervano study area in DST_DIR from a land-cover raster in any format\n"
          "GDAL reads: cov_all.0, age.0, the factors sc1gr*.fil, region.fil, main.1 (explained in\n"
          "main.1.txt), demand.in1 (year-0 areas every year), year0_areas.csv, allow.txt,\n"
          "alloc1.reg (one constant per type), classes.csv and .prj sidecars. Every other\n"
          "layer is aligned to the land cover's grid.\n",
      .epilogue =
          "Example:\n"
          "  tervano-import -classes nlcd.csv -factor elevation.tif -cfactor soils.tif \\\n"
          "      -mask county.gpkg -years 2000 2020 lc.tif run\n"
          "  tervano-batch -C run demand.in1 region.fil\n",
      .options =
          {Source("-classes", "TABLE",
                  "CSV value,type,name,colour: the source values (one or more,\n"
                  "separated by blanks or ';') of each type 0, 1, ...; type\n"
                  "\"nodata\" puts cells outside the study area",
                  import.class_table),
           Factor("-factor",
                  "a continuous location factor (bilinear); repeat for the\n"
                  "next factor number",
                  false, import.factors),
           Factor("-cfactor", "a categorical location factor (nearest neighbour)", true,
                  import.factors),
           Source("-regions", "FILE",
                  "region numbers 0, 1, ...: a raster, or a vector layer with\n"
                  "-region_field",
                  import.regions),
           Source("-region_field", "NAME",
                  "the attribute that holds them (without it, the layer's\n"
                  "features make one region, 0)",
                  import.region_field),
           {{"-outside_regions"},
            "nodata|refuse",
            "cells that no region covers: left out of the study area\n"
            "(default; the count is reported) or refused",
            [&import](const Given& given) {
              const std::string& how = given.value();
              // The words are compared exactly, so "Refuse" is turned down. With anything else
              // ruled out here, the choice below can take every value but nodata to mean refuse.
              if (how != "nodata" && how != "refuse")
                throw UsageError(given.spelling + " takes nodata or refuse");
              import.outside_regions =
                  how == "nodata" ? OutsideRegions::nodata : OutsideRegions::refuse;
            },
            "nodata or refuse"},
           Source("-protected", "FILE", "protected areas: raster (non-zero cells) or vector layer",
                  import.protected_areas),
           Source("-mask", "FILE", "the study area: raster (non-zero cells) or vector layer",
                  import.mask),
           Source("-a_srs", "SRS", "the land cover's coordinate system when it has none",
                  import.assign_crs),
           {{"-years"},
            "START END",
            "first and last year of the run (default 0 10)",
            [&import](const Given& given) {
              // Both years are read into wide integers and checked before either is stored, so a
              // bad END does not leave a new START beside the old end year. The limits also make
              // sure that the casts to int lose nothing.
              long long start = 0, end = 0;
              if (!tervano::command_line::Whole_number(given.values[0], -100000, 100000, start) ||
                  !tervano::command_line::Whole_number(given.values[1], -100000, 100000, end))
                throw UsageError(given.spelling +
                                 " needs two whole numbers from -100000 to 100000");
              import.start_year = static_cast<int>(start);
              import.end_year = static_cast<int>(end);
            },
            "START and END"},
           tervano::command_line::Flag_option(
               "-overwrite",
               "replace a study area already in DST_DIR; refused while\n"
               "DST_DIR holds results of its runs (log.fil, cov_all.N,\n"
               "age.N, prob1_*, infl_*, demand.N, calibrate.*, report/)",
               request.overwrite),
           tervano::command_line::Quiet_option(import.quiet)},
      .take_operands =
          [&request](std::vector<std::string>& files) {
            // The count is tested first because files[0] and files[1] are read below.
            if (files.size() != 2) throw UsageError("expected LANDCOVER and DST_DIR");
            // -classes is written like an option but is required, so its absence is reported here,
            // before any raster is opened.
            if (request.import.class_table.empty()) throw UsageError("-classes TABLE is required");
            request.files = files;
            request.import.land_cover = files[0];
            request.import.output_dir = files[1];
          },
  };
}

}  // namespace

// Parses, asks whether the target folder may be written, imports, then prints the size of the
// study area and the command that runs it. Wrong usage ends with the parser's status; a refused
// target or a failed import ends with EXIT_FAILED.
int main(int argc, char** argv) {
  using namespace tervano::gis;
  Request parsed;
  if (const auto status = tervano::command_line::Parse(Import_program(parsed), argc, argv))
    return *status;
  const ImportRequest& request = parsed.import;
  const std::vector<std::string>& files = parsed.files;
  // An empty text means that the import may go ahead. The question is put before
  // Import_study_area, so a refused folder is left as it was. --overwrite matters only here and is
  // not passed on to the import.
  if (const std::string refusal = Import_target_refusal(request, parsed.overwrite);
      !refusal.empty()) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, refusal.c_str());
    return EXIT_FAILED;
  }

  try {
    const ImportSummary summary = Import_study_area(request);
    // Counts of types, regions and factors are fitted with a plural each, so that one region reads
    // "1 region" and three read "3 regions". cells_inside is printed as a long long, unlike the
    // other counts.
    std::printf(
        "Study area: %d x %d cells of %g ha, %d type%s, %d region%s, %d factor%s, %lld cells "
        "inside\n",
        summary.nrows, summary.ncols, summary.cell_area_ha, summary.types,
        summary.types == 1 ? "" : "s", summary.regions, summary.regions == 1 ? "" : "s",
        summary.factors, summary.factors == 1 ? "" : "s", summary.cells_inside);
    for (const std::string& note : summary.notes) std::printf("Note: %s\n", note.c_str());
    // The suggested command has to match the study area: beyond the classic limits it needs
    // --large, and the plain form would mislead the user. files[1] is DST_DIR as typed, so the
    // command works from the directory the import was started in. The region file's name comes
    // from the request, though no option here sets it.
    if (summary.beyond_classic_limits)
      std::printf(
          "Beyond the classic limits (108 x 128 cells, 5 types, 1 region, 12 factors): run it "
          "with --large:\n  tervano-batch --large -C %s demand.in1 %s\n",
          files[1].c_str(), request.region_file.c_str());
    else
      std::printf("Run it:\n  tervano-batch -C %s demand.in1 %s\n", files[1].c_str(),
                  request.region_file.c_str());
  } catch (const GisError& error) {
    // Both handlers print the same line and return the same status, so a script sees one kind of
    // failure whether GIS data or something else caused it.
    std::fprintf(stderr, "%s: %s\n", PROGRAM, error.what());
    return EXIT_FAILED;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, error.what());
    return EXIT_FAILED;
  }
  return 0;
}
