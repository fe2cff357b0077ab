// tervano-export: the maps of a run as GeoTIFFs.
#include <cstdio>
#include <string>
#include <string_view>

#include "export.h"
#include "gdal_support.h"
#include "option_table.h"
#include "shared_options.h"
#include "tool_support.h"

namespace {

// Used for the usage text and as the prefix of error lines, so the two can't differ.
constexpr const char* PROGRAM = "tervano-export";
using tervano::tools::EXIT_FAILED;
using namespace tervano;

// The options and the lambda write into request through references, so it must outlive the
// Program; in main it is declared before the parsing and lives to the end.
command_line::Program Export_program(gis::ExportRequest& request) {
  return {
      .name = PROGRAM,
      .operands = "RUN_DIR [MAP ...]",
      .description =
          "Writes the maps of a run (cov_all.N, age.N, prob1_C.N, infl_C.N) as GeoTIFFs\n"
          "named MAP.tif: the MAPs named, or else the initial map and every map that the\n"
          "run recorded in RUN_DIR/log.fil wrote (maps of later years, left in RUN_DIR by\n"
          "an earlier run, are not its own and stay out). The land-cover maps carry the\n"
          "colour table and class names of classes.csv; every map the coordinate system\n"
          "of its .prj sidecar (cov_all.prj) and the georeference of its header.\n",
      .epilogue =
          "Example:\n"
          "  tervano-export -o maps run cov_all.0 cov_all.10\n"
          "  gdalinfo maps/cov_all.10.tif\n"
          "a run made with tervano-batch -C olinda --out ../runs/markov ...:\n"
          "  tervano-export --out ../runs/markov olinda   # GeoTIFFs into runs/markov\n",
      .options = {command_line::Output_option(request.output_dir, "DIR",
                                              "where the GeoTIFFs go (default RUN_DIR, or DIR of\n"
                                              "--out)"),
                  command_line::Text_option(
                      "-of", "FORMAT", "COG (Cloud Optimized GeoTIFF, default) or GTiff (tiled)",
                      request.format),
                  command_line::Flag_option(
                      "-overwrite", "replace GeoTIFFs already there (without it they are refused)",
                      request.overwrite),
                  command_line::Out_option(request.run_outputs,
                                           "the run's outputs are in DIR (a run made with --out):\n"
                                           "its log.fil and maps (a relative DIR is taken from\n"
                                           "RUN_DIR); the study area's files stay RUN_DIR's"),
                  command_line::Quiet_option(request.quiet)},
      .take_operands =
          [&request](std::vector<std::string>& files) {
            // RUN_DIR is the one operand that must be there. The test also guards files[0] and
            // begin() + 1 below, which are not valid on an empty list.
            if (files.empty()) throw command_line::UsageError("expected RUN_DIR");
            request.run_dir = files[0];
            // "run cov_all.0 cov_all.10" gives the directory run and two maps. "run" alone leaves
            // the list empty, which stands for the initial map and the maps the log records.
            request.maps.assign(files.begin() + 1, files.end());
          },
  };
}

}  // namespace

int main(int argc, char** argv) {
  gis::ExportRequest request;
  // A status here means that the command line already settled the matter, and nothing is exported.
  if (const auto status = command_line::Parse(Export_program(request), argc, argv)) return *status;
  try {
    const gis::ExportSummary summary = gis::Export_run(request);
    // Notes and the count go to standard output, and only once the export has returned; a failure
    // prints its reason on standard error instead.
    for (const std::string& note : summary.notes) std::printf("Note: %s\n", note.c_str());
    // Only a count of 1 drops the plural: "1 GeoTIFF written", but "0 GeoTIFFs written". A count
    // of 0 is no failure by itself and still ends with status 0.
    std::printf("%zu GeoTIFF%s written\n", summary.written.size(),
                summary.written.size() == 1 ? "" : "s");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, error.what());
    return EXIT_FAILED;
  }
  return 0;
}
