// tervano-export: the maps of a run as GeoTIFFs.
#include <cstdio>
#include <string>
#include <string_view>

#include "export.h"
#include "gdal_support.h"
#include "tool_arguments.h"
#include "version.h"

namespace {

// Shown in front of the error messages and passed to the version printer, so each of them names
// the same program.
constexpr const char* PROGRAM = "tervano-export";
using tervano::tools::EXIT_FAILED;
constexpr const char* USAGE = "Usage: tervano-export [options] RUN_DIR [MAP ...]\n";

void Print_help() {
  std::fputs(USAGE, stdout);
  std::fputs(
      "Writes the maps of a run (cov_all.N, age.N, prob1_C.N, infl_C.N) as GeoTIFFs\n"
      "named MAP.tif: the MAPs named, or else the initial map and every map that the\n"
      "run recorded in RUN_DIR/log.fil wrote (maps of later years, left in RUN_DIR by\n"
      "an earlier run, are not its own and stay out). The land-cover maps carry the\n"
      "colour table and class names of classes.csv; every map the coordinate system\n"
      "of its .prj sidecar (cov_all.prj) and the georeference of its header.\n"
      "\n"
      "Options:\n"
      "  -o DIR       where the GeoTIFFs go (default RUN_DIR)\n"
      "  -of FORMAT   COG (Cloud Optimized GeoTIFF, default) or GTiff (tiled)\n"
      "  -overwrite   replace GeoTIFFs already there (without it they are refused)\n"
      "  -q, -quiet   no progress\n"
      "  --help, --version\n"
      "\n"
      "Example:\n"
      "  tervano-export -o maps run cov_all.0 cov_all.10\n"
      "  gdalinfo maps/cov_all.10.tif\n",
      stdout);
}

// Reports to stderr and hands back status 64, so a caller can return its result straight from
// main. Failures of the export itself give status 1 instead.
int Usage_error(const std::string& message) {
  return tervano::tools::Report_usage_error(PROGRAM, USAGE, message);
}

}  // namespace

// Options and names may be mixed in any order. The whole command line is checked before the export
// starts, so a mistyped option leaves nothing half done. Help and version return at once, before
// later arguments are looked at.
int main(int argc, char** argv) {
  using namespace tervano::gis;
  ExportRequest request;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (tervano::tools::Is_option(arg, "-help")) {
      Print_help();
      return 0;
    } else if (tervano::tools::Is_option(arg, "-version")) {
      tervano::Print_version(PROGRAM);
      return 0;
    } else if (tervano::tools::Is_option(arg, "-q") || tervano::tools::Is_option(arg, "-quiet")) {
      request.quiet = true;
    } else if (tervano::tools::Is_option(arg, "-overwrite")) {
      request.overwrite = true;
    } else if (tervano::tools::Is_option(arg, "-o") || tervano::tools::Is_option(arg, "-of")) {
      // The test comes before ++i, so an option in last place never reads past the arguments.
      // Options are compared whole, so -o and -of can't be taken for each other, and the line
      // below picks the field to fill.
      if (i + 1 == argc) return Usage_error(std::string(arg) + " needs a value");
      (tervano::tools::Is_option(arg, "-o") ? request.output_dir : request.format) = argv[++i];
    } else if (arg.size() > 1 && arg.starts_with("-")) {
      return Usage_error("unknown option '" + std::string(arg) + "'");
    } else {
      // A lone "-" also ends up here, because the test for unknown options asks for more than one
      // character.
      files.emplace_back(arg);
    }
  }
  if (files.empty()) return Usage_error("expected RUN_DIR");
  // The first name is the run and the rest are maps: "run cov_all.0 cov_all.10" gives run_dir
  // "run" and two maps. With "run" alone the list of maps stays empty.
  request.run_dir = files[0];
  request.maps.assign(files.begin() + 1, files.end());
  try {
    const ExportSummary summary = Export_run(request);
    // The notes go to stdout with the summary, as they don't change the exit status.
    for (const std::string& note : summary.notes) std::printf("Note: %s\n", note.c_str());
    std::printf("%zu GeoTIFF%s written\n", summary.written.size(),
                summary.written.size() == 1 ? "" : "s");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, error.what());
    // An exception from the export ends here as one line on stderr and status 1. GeoTIFFs are
    // counted only when the export returns normally.
    return EXIT_FAILED;
  }
  return 0;
}
