// tervano-import: a study area from GIS data.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "gdal_support.h"
#include "import.h"
#include "run/run_directory.h"
#include "tool_arguments.h"
#include "version.h"

namespace {

constexpr const char* PROGRAM = "tervano-import";
using tervano::tools::EXIT_FAILED;
constexpr const char* USAGE = "Usage: tervano-import [options] -classes TABLE LANDCOVER DST_DIR\n";

void Print_help() {
  std::fputs(USAGE, stdout);
  std::fputs(
      "Makes a Tervano study area in DST_DIR from a land-cover raster in any format\n"
      "GDAL reads: cov_all.0, age.0, the factors sc1gr*.fil, region.fil, main.1 (explained in\n"
      "main.1.txt), demand.in1 (year-0 areas every year), year0_areas.csv, allow.txt,\n"
      "alloc1.reg (one constant per type), classes.csv and .prj sidecars. Every other\n"
      "layer is aligned to the land cover's grid.\n"
      "\n"
      "Options:\n"
      "  -classes TABLE      CSV value,type,name,colour: the source values (one or more,\n"
      "                      separated by blanks or ';') of each type 0, 1, ...; type\n"
      "                      \"nodata\" puts cells outside the study area\n"
      "  -factor FILE        a continuous location factor (bilinear); repeat for the\n"
      "                      next factor number\n"
      "  -cfactor FILE       a categorical location factor (nearest neighbour)\n"
      "  -regions FILE       region numbers 0, 1, ...: a raster, or a vector layer with\n"
      "  -region_field NAME  the attribute that holds them (without it, the layer's\n"
      "                      features make one region, 0)\n"
      "  -outside_regions nodata|refuse\n"
      "                      cells that no region covers: left out of the study area\n"
      "                      (default; the count is reported) or refused\n"
      "  -protected FILE     protected areas: raster (non-zero cells) or vector layer\n"
      "  -mask FILE          the study area: raster (non-zero cells) or vector layer\n"
      "  -a_srs SRS          the land cover's coordinate system when it has none\n"
      "  -years START END    first and last year of the run (default 0 10)\n"
      "  -overwrite          replace a study area already in DST_DIR; refused while\n"
      "                      DST_DIR holds results of its runs (log.fil, cov_all.N,\n"
      "                      age.N, prob1_*, infl_*, demand.N, calibrate.*, report/)\n"
      "  -q, -quiet          no progress\n"
      "  --help, --version\n"
      "\n"
      "Example:\n"
      "  tervano-import -classes nlcd.csv -factor elevation.tif -cfactor soils.tif \\\n"
      "      -mask county.gpkg -years 2000 2020 lc.tif run\n"
      "  tervano-batch -C run demand.in1 region.fil\n",
      stdout);
}

// A file the import writes into DST_DIR: the study area's inputs and
// their companions.
bool Written_by_the_import(const std::string& name) {
  // An empty kind means the name is no input of a study area. The companions are therefore named
  // one by one, and sidecars are known by their ending, so cov_all.prj counts whatever stands
  // before the suffix.
  return !tervano::Study_area_input_kind(name).empty() || name == "main.1.txt" ||
         name == "year0_areas.csv" || name.ends_with(".prj");
}

// A source layer or table that is one of the files the import writes
// would be lost: "-classes run/classes.csv ... run", say.
std::string Source_overwritten(const tervano::gis::ImportRequest& request) {
  // Options that were not given are empty strings here and are skipped in the comparison below.
  std::vector<std::string> sources = {request.land_cover, request.class_table, request.regions,
                                      request.protected_areas, request.mask};
  for (const tervano::gis::FactorSource& factor : request.factors) sources.push_back(factor.file);
  // With an error code the iterator doesn't throw on a folder that can't be opened: it is at its
  // end at once. A DST_DIR that doesn't exist yet thus has no conflicts, which lets a first import
  // through.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(request.output_dir, error)) {
    const std::string name = entry.path().filename().string();
    // Other files in DST_DIR may serve as sources, since the import doesn't write over their
    // names.
    if (!Written_by_the_import(name)) continue;
    for (const std::string& source : sources)
      if (!source.empty() && tervano::Same_file(source, entry.path().string()))
        return source + ": the study area's " + name +
               " would replace it; keep the sources outside DST_DIR or name them otherwise";
  }
  // An empty text means that no source is in danger. The caller treats any other text as the
  // reason to refuse.
  return {};
}

// The results of runs and tools in a study area that -overwrite would
// leave beside a new area they do not belong to.
std::vector<std::string> Run_results_in(const std::filesystem::path& dir) {
  // The pattern must match the whole name, and it is built once. Maps count from 1, so cov_all.10
  // is a result but cov_all.0, which the import itself writes, is not. Likewise demand.3 is a
  // result while demand.in1, an input, is not.
  static const std::regex RESULT(
      R"((cov_all|age)\.[1-9][0-9]*|(prob1|infl)_[0-9]+\.[0-9]+|demand\.[0-9]+|log\.fil|calibrate[._].*|report)");
  std::vector<std::string> found;
  // As above, a folder that is missing gives an empty list and not an exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, RESULT)) found.push_back(name);
  }
  // A directory is read in no particular order, so sorting keeps the message the same from call to
  // call. The order is that of text: cov_all.10 comes before cov_all.2.
  std::sort(found.begin(), found.end());
  return found;
}

// Keeps the refusal readable after a long run: of 7 names the first 5 are written out, followed by
// "and 2 more". With 5 or fewer all are listed and nothing is added.
std::string Listed(const std::vector<std::string>& names) {
  constexpr std::size_t SHOWN = 5;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < SHOWN; ++i) text += (i ? ", " : "") + names[i];
  if (names.size() > SHOWN) text += " and " + std::to_string(names.size() - SHOWN) + " more";
  return text;
}

int Usage_error(const std::string& message) {
  return tervano::tools::Report_usage_error(PROGRAM, USAGE, message);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tervano::gis;
  ImportRequest request;
  // Kept out of the request because only the check on main.1 below uses it.
  bool overwrite = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // True when at least count arguments follow the current one. It holds i by reference, so it
    // must be asked before ++i. With argc 5 and i 3, value() is true (4 < 5) and value(2) is false
    // (5 < 5).
    const auto value = [&](int count = 1) { return i + count < argc; };
    if (tervano::tools::Is_option(arg, "-help")) {
      Print_help();
      return 0;
    } else if (tervano::tools::Is_option(arg, "-version")) {
      tervano::Print_version(PROGRAM);
      return 0;
    } else if (tervano::tools::Is_option(arg, "-q") || tervano::tools::Is_option(arg, "-quiet")) {
      request.quiet = true;
    } else if (tervano::tools::Is_option(arg, "-outside_regions")) {
      // A missing value becomes an empty text, which is neither of the two words, so one message
      // serves both mistakes.
      const std::string how = value() ? argv[++i] : "";
      if (how != "nodata" && how != "refuse")
        return Usage_error("-outside_regions takes nodata or refuse");
      request.outside_regions = how == "nodata" ? OutsideRegions::nodata : OutsideRegions::refuse;
    } else if (tervano::tools::Is_option(arg, "-overwrite")) {
      overwrite = true;
    } else if (tervano::tools::Is_option(arg, "-years")) {
      // Both values must be there before the first is taken, since the conditions below move i
      // twice without looking at argc again.
      if (!value(2)) return Usage_error("-years needs START and END");
      long long start = 0, end = 0;
      // The left side runs first, so START is read before END. Because the values are taken here
      // and not by the loop, a negative year such as -50 isn't mistaken for an option.
      if (!tervano::tools::Whole_number(argv[++i], -100000, 100000, start) ||
          !tervano::tools::Whole_number(argv[++i], -100000, 100000, end))
        return Usage_error("-years needs two whole numbers from -100000 to 100000");
      // The range of 100000 either way makes the narrowing to int lossless.
      request.start_year = static_cast<int>(start);
      request.end_year = static_cast<int>(end);
    } else if (tervano::tools::Is_option(arg, "-classes") ||
               tervano::tools::Is_option(arg, "-factor") ||
               tervano::tools::Is_option(arg, "-cfactor") ||
               tervano::tools::Is_option(arg, "-regions") ||
               tervano::tools::Is_option(arg, "-region_field") ||
               tervano::tools::Is_option(arg, "-protected") ||
               tervano::tools::Is_option(arg, "-mask") ||
               tervano::tools::Is_option(arg, "-a_srs")) {
      // These options share one check and one step of i. Each takes the next argument as it
      // stands, even if it begins with a dash.
      if (!value()) return Usage_error(std::string(arg) + " needs a value");
      // Moving i doesn't change arg, which still views the option's own text, so exactly one of
      // the tests below holds.
      const std::string text = argv[++i];
      if (tervano::tools::Is_option(arg, "-classes")) request.class_table = text;
      // Both kinds of factor go into one list, with true marking the categorical ones, so their
      // order on the command line is kept across the two options. "-factor a.tif -cfactor b.tif"
      // puts a.tif first and b.tif second. The other options keep only the last value given.
      if (tervano::tools::Is_option(arg, "-factor")) request.factors.push_back({text, false});
      if (tervano::tools::Is_option(arg, "-cfactor")) request.factors.push_back({text, true});
      if (tervano::tools::Is_option(arg, "-regions")) request.regions = text;
      if (tervano::tools::Is_option(arg, "-region_field")) request.region_field = text;
      if (tervano::tools::Is_option(arg, "-protected")) request.protected_areas = text;
      if (tervano::tools::Is_option(arg, "-mask")) request.mask = text;
      if (tervano::tools::Is_option(arg, "-a_srs")) request.assign_crs = text;
    } else if (arg.size() > 1 && arg.starts_with("-")) {
      return Usage_error("unknown option '" + std::string(arg) + "'");
    } else {
      files.emplace_back(arg);
    }
  }
  // Exactly two names are needed. A forgotten option in front of a value shows up here as a third
  // name.
  if (files.size() != 2) return Usage_error("expected LANDCOVER and DST_DIR");
  if (request.class_table.empty()) return Usage_error("-classes TABLE is required");
  request.land_cover = files[0];
  request.output_dir = files[1];
  // The file main.1 is the sign of a study area. The three checks from here on come before the
  // import is called, so a refusal leaves DST_DIR as it was.
  if (!overwrite && std::filesystem::exists(std::filesystem::path(files[1]) / "main.1")) {
    std::fprintf(stderr, "%s: %s holds a study area already (main.1); -overwrite replaces it\n",
                 PROGRAM, files[1].c_str());
    return EXIT_FAILED;
  }
  // This check doesn't ask about -overwrite: results would no longer belong to the maps beside
  // them, so they must be removed by hand. It also holds in a folder without main.1.
  if (const std::vector<std::string> results = Run_results_in(files[1]); !results.empty()) {
    std::fprintf(stderr,
                 "%s: %s holds the results of runs of its study area (%s); remove them or "
                 "import into another folder: a new study area does not replace them\n",
                 PROGRAM, files[1].c_str(), Listed(results).c_str());
    return EXIT_FAILED;
  }
  // Needed even with -overwrite, as replacing the old area would otherwise destroy a layer or
  // table that the new one is made from.
  if (const std::string refusal = Source_overwritten(request); !refusal.empty()) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, refusal.c_str());
    return EXIT_FAILED;
  }

  try {
    // The summary supplies the figures, notes and limits printed below, so nothing is reported as
    // made when the import throws.
    const ImportSummary summary = Import_study_area(request);
    std::printf(
        "Study area: %d x %d cells of %g ha, %d type%s, %d region%s, %d factor%s, %lld cells "
        "inside\n",
        summary.nrows, summary.ncols, summary.cell_area_ha, summary.types,
        summary.types == 1 ? "" : "s", summary.regions, summary.regions == 1 ? "" : "s",
        summary.factors, summary.factors == 1 ? "" : "s", summary.cells_inside);
    for (const std::string& note : summary.notes) std::printf("Note: %s\n", note.c_str());
    // The suggested command must fit the area: one beyond any of these limits is given with
    // --large, the others without it.
    if (summary.beyond_classic_limits)
      std::printf(
          "Beyond the classic limits (108 x 128 cells, 5 types, 1 region, 12 factors): run it "
          "with --large:\n  tervano-batch --large -C %s demand.in1 %s\n",
          files[1].c_str(), request.region_file.c_str());
    else
      std::printf("Run it:\n  tervano-batch -C %s demand.in1 %s\n", files[1].c_str(),
                  request.region_file.c_str());
  } catch (const GisError& error) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, error.what());
    return EXIT_FAILED;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, error.what());
    return EXIT_FAILED;
  }
  return 0;
}
