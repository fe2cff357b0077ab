// tervano-report: writes the report of a finished run directory (CSV
// figures, PNG maps and charts, index.html) without a window.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ensemble_report.h"
#include "option_table.h"
#include "option_values.h"
#include "report.h"
#include "shared_options.h"

namespace {

constexpr const char* PROGRAM = "tervano-report";

// The values as the command line gives them, in plain strings. They become Qt strings later, in
// main for a run and in Ensemble_options for an ensemble. An empty string means that the option
// was not given.
struct Request {
  std::string run_directory, run_outputs, output_directory, study_directory;
  int pixels_per_cell = 4;
  bool quiet = false;
};

// One command line serves both kinds of folder. Which kind was named is not decided here but in
// main, after parsing, so options meant for one kind are accepted with the other as well.
tervano::command_line::Program Report_program(Request& request) {
  using namespace tervano::command_line;
  return {
      .name = PROGRAM,
      .operands = "RUN_DIR | ENSEMBLE_DIR",
      .description =
          "Writes the report of a finished Tervano run: areas.csv (year, region, type,\n"
          "class, demand, allocated area, passes, deviations), convergence.csv, a PNG of\n"
          "every year's land-cover map with its legend, the change map from the first\n"
          "to the last year, the charts, and index.html that shows them all with the\n"
          "run's parameters. Class names and colours come from RUN_DIR/classes.csv\n"
          "when present.\n"
          "\n"
          "Of an ensemble folder of tervano-ensemble (one with manifest.json): the\n"
          "frequency map of every type, the change-frequency and entropy maps on their\n"
          "colour ramps, the area envelope of every type against its demand, and\n"
          "index.html, into ENSEMBLE_DIR/report. Class names and colours come from the\n"
          "study folder's classes.csv (--study DIR).\n",
      .epilogue =
          "Example:\n"
          "  tervano-batch -C /tmp/olinda-run demand.in1 region.fil\n"
          "  tervano-report /tmp/olinda-run\n"
          "  chromium /tmp/olinda-run/report/index.html\n"
          "  tervano-batch -C olinda --out ../runs/markov demand.in1 region.fil\n"
          "  tervano-report --out ../runs/markov olinda   # into runs/markov/report\n"
          "  tervano-ensemble -C olinda -n 16 -o ../ens demand.in1 region.fil\n"
          "  tervano-report --study olinda ens            # into ens/report\n",
      .options = {Output_option(request.output_directory, "DIR",
                                "write into DIR (default: RUN_DIR/report)"),
                  {{"--cell-pixels"},
                   "N",
                   "pixels per cell side in the map pictures (default 4)",
                   [&request](const Given& given) {
                     // The picture grows with this number along both sides: a map 100 cells wide
                     // is 400 pixels wide at the default 4 and 6400 at the upper bound of 64.
                     request.pixels_per_cell = static_cast<int>(Integer(given, 1, 64));
                   },
                   "a number"},
                  Out_option(request.run_outputs,
                             "the run's outputs are in DIR (a run made with --out):\n"
                             "its log.fil and maps (a relative DIR is taken from\n"
                             "RUN_DIR); the report goes to DIR/report"),
                  Text_option("--study", "DIR",
                              "of an ensemble folder: the study folder it ran on, for\n"
                              "the class names and colours (default: the current\n"
                              "directory when it holds main.1)",
                              request.study_directory),
                  Quiet_option(request.quiet, "do not list the files written")},
      .take_operands =
          [&request](std::vector<std::string>& operands) {
            // Together the two tests leave exactly one operand, each with a message of its own,
            // and make operands[0] valid below.
            if (operands.empty()) throw UsageError("no run directory given");
            if (operands.size() > 1) throw UsageError("one run directory only");
            request.run_directory = operands[0];
          },
  };
}

// Qt's notices about the desktop session (no runtime directory, no
// display) mean nothing to a program without a window.
void Quiet_session_notices(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Debug and info messages are dropped whatever they say. Of the warnings only those that start
  // with "QStandardPaths:" are dropped; other warnings, critical and fatal messages go to standard
  // error.
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (type == QtWarningMsg && message.startsWith("QStandardPaths:")) return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The counterpart of the options that main fills for a single run. The outputs directory of --out
// is not among them; the study folder takes its place, for the class names and colours.
tervano::Ensemble_report_options Ensemble_options(const Request& request) {
  tervano::Ensemble_report_options options;
  // Command-line arguments arrive in the encoding of the locale, so they are converted from it;
  // reading them as plain Latin-1 would garble names with other letters.
  options.ensemble_directory = QString::fromLocal8Bit(request.run_directory);
  options.study_directory = QString::fromLocal8Bit(request.study_directory);
  // Without --study the current directory is taken, but only when it holds main.1. Otherwise the
  // field stays empty, and the report has no study folder to take class names from.
  if (options.study_directory.isEmpty() && QFileInfo::exists("main.1"))
    options.study_directory = ".";
  options.output_directory = QString::fromLocal8Bit(request.output_directory);
  options.pixels_per_cell = request.pixels_per_cell;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Request request;
  // Parsing comes before QApplication is made, so help and usage errors need nothing from Qt's
  // platform setup.
  if (const auto status = tervano::command_line::Parse(Report_program(request), argc, argv))
    return *status;
  tervano::Report_options options;
  options.run_directory = QString::fromLocal8Bit(request.run_directory);
  options.run_outputs = QString::fromLocal8Bit(request.run_outputs);
  options.output_directory = QString::fromLocal8Bit(request.output_directory);
  options.pixels_per_cell = request.pixels_per_cell;
  const bool quiet = request.quiet;

  // No window: the pictures are drawn offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Installed before QApplication is constructed, since notices about the session can already come
  // while it starts.
  qInstallMessageHandler(Quiet_session_notices);
  QApplication application(argc, argv);
  // On Unix, QApplication takes over the locale of the environment, so this has to follow it. Set
  // earlier it would be undone, and under a locale with a decimal comma the C functions would
  // write 0.5 as "0,5" and misread numbers with a point.
  std::setlocale(LC_NUMERIC, "C");

  QString error;
  // Handed to whichever report is written, to be called with the name of a file. With --quiet it
  // is still passed but prints nothing. The names go to standard output, apart from messages and
  // errors.
  const auto list = [quiet](const QString& file) {
    if (!quiet) std::printf("%s\n", qPrintable(QDir::toNativeSeparators(file)));
  };
  // The folder itself decides which report is made, with no option for it. Both writers take the
  // same error text and callback and return whether they succeeded, so the failure path below
  // serves both.
  const bool written = tervano::Is_ensemble_folder(options.run_directory)
                           ? tervano::Write_ensemble_report(Ensemble_options(request), error, list)
                           : tervano::Write_report(options, error, list);
  if (!written) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, qPrintable(error));
    return 1;
  }
  return 0;
}
