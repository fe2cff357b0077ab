// tervano: the desktop program. Started with two or more arguments (demand
// file, region file) it runs them as soon as its window is activated and
// ends with the run.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "Main_source.h"
#include "application.h"
#include "program.h"
#include "run/log.h"
#include "version.h"

namespace {

void Print_help() {
  std::puts(
      "Usage: tervano [DEMAND_FILE REGION_FILE]\n"
      "The Tervano model's desktop program. Run it in the directory that holds\n"
      "main.1 and the other input files. With a demand file and a region file it\n"
      "runs them as soon as its window opens and ends with the run (exit status\n"
      "0 completed, 1 fatal error, 2 no solution or stopped). The Help menu opens\n"
      "the manual; tervano-batch runs a scenario without a window.");
}

int Run_program(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt sets the C library's locale from the environment; the model's files
  // always use a '.' as decimal point.
  std::setlocale(LC_NUMERIC, "C");
  using namespace tervano;
  try {
    // The main window is created first; the dialogs follow.
    Start_program(new TForm1);
    const int status = QApplication::exec();
    Close_program();
    return status;
  } catch (const std::exception& error) {
    Show_exception(error);
    return EXIT_FATAL;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    tervano::Print_version("tervano");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    Print_help();
    return 0;
  }
  return Run_program(argc, argv);
}
