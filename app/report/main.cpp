// tervano-report: writes the report of a finished run directory (CSV
// figures, PNG maps and charts, index.html) without a window.
#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "report.h"
#include "tool_arguments.h"
#include "version.h"

namespace {

void Print_help() {
  // puts adds the final line break itself, so the text ends without one.
  std::puts(
      "Usage: tervano-report [-o OUT_DIR] [--cell-pixels N] [-q] RUN_DIR\n"
      "Writes the report of a finished Tervano run: areas.csv (year, region, type,\n"
      "class, demand, allocated area, passes, deviations), convergence.csv, a PNG of\n"
      "every year's land-cover map with its legend, the change map from the first\n"
      "to the last year, the charts, and index.html that shows them all with the\n"
      "run's parameters. Class names and colours come from RUN_DIR/classes.csv\n"
      "when present.\n"
      "\n"
      "  -o, --output DIR     write into DIR (default: RUN_DIR/report)\n"
      "  --cell-pixels N      pixels per cell side in the map pictures (default 4)\n"
      "  -q, --quiet          do not list the files written\n"
      "  --help, --version\n"
      "\n"
      "Example:\n"
      "  tervano-batch -C /tmp/olinda-run demand.in1 region.fil\n"
      "  tervano-report /tmp/olinda-run\n"
      "  chromium /tmp/olinda-run/report/index.html");
}

// Qt's notices about the desktop session (no runtime directory, no
// display) mean nothing to a program without a window.
void Quiet_session_notices(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Messages that pass these two lines go to stderr, which keeps stdout to the list of files. Of
  // the warnings, only those starting with "QStandardPaths:" are dropped, so a warning about a
  // font or a picture still shows.
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (type == QtWarningMsg && message.startsWith("QStandardPaths:")) return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Status 64 tells a wrong command line from a report that could not be written, which gives 1.
int Usage_error(const char* message) {
  std::fprintf(stderr, "tervano-report: %s (see --help)\n", message);
  return tervano::tools::EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  tervano::Report_options options;
  bool quiet = false;
  bool have_directory = false;
  // The arguments are read before QApplication exists, so --help and --version work without
  // starting Qt. It also means that Qt's own options, such as -platform, are refused as unknown.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      Print_help();
      return 0;
    }
    if (arg == "--version") {
      tervano::Print_version("tervano-report");
      return 0;
    }
    if (arg == "-q" || arg == "--quiet") {
      quiet = true;
    } else if (arg == "-o" || arg == "--output") {
      // Moves on to the value and tests it in one step: when the option is last, i now equals argc
      // and there is nothing to read.
      if (++i == argc) return Usage_error("-o needs a directory");
      // The argument is in the encoding of the system's locale, so it is converted as such to keep
      // accented folder names intact.
      options.output_directory = QString::fromLocal8Bit(argv[i]);
    } else if (arg == "--cell-pixels") {
      if (++i == argc) return Usage_error("--cell-pixels needs a number");
      long long pixels = 0;
      // The limits also make the cast to int below lossless.
      if (!tervano::tools::Whole_number(argv[i], 1, 64, pixels))
        return Usage_error("--cell-pixels takes 1 to 64");
      options.pixels_per_cell = static_cast<int>(pixels);
    } else if (!arg.empty() && arg[0] == '-') {
      // The joined text is a temporary that lives until the call has returned, so passing its
      // c_str() is valid.
      return Usage_error(("unknown option " + arg).c_str());
    } else if (have_directory) {
      return Usage_error("one run directory only");
    } else {
      options.run_directory = QString::fromLocal8Bit(argv[i]);
      have_directory = true;
    }
  }
  if (!have_directory) return Usage_error("no run directory given");

  // No window: the pictures are drawn offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // This and the platform setting above must come before QApplication, whose constructor chooses
  // the platform plugin and may already send notices. A QT_QPA_PLATFORM set by the user is kept.
  qInstallMessageHandler(Quiet_session_notices);
  QApplication application(argc, argv);
  // On Unix, QApplication sets the locale from the user's environment, which may write 0.5 as
  // "0,5" in C formatting. The reset must therefore come after it is built.
  std::setlocale(LC_NUMERIC, "C");

  QString error;
  // The report calls back with a file's name, and the function prints it unless -q was given.
  // Failure comes back as false with the reason in error, not as an exception.
  const bool written = tervano::Write_report(options, error, [quiet](const QString& file) {
    if (!quiet) std::printf("%s\n", qPrintable(QDir::toNativeSeparators(file)));
  });
  if (!written) {
    std::fprintf(stderr, "tervano-report: %s\n", qPrintable(error));
    return 1;
  }
  return 0;
}
