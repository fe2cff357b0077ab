// tervano: the desktop program. Started with two or more arguments (demand
// file, region file) it runs them as soon as its window is activated and
// ends with the run. "--dir DIR" opens the study area folder DIR first;
// "--large" ticks "Large study area"; "--out DIR" sets the output folder;
// "--seed S" seeds the runs' random generator; "--solver fast" ticks "Fast
// solver".
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Main_source.h"
#include "application.h"
#include "option_table.h"
#include "program.h"
#include "run/log.h"
#include "shared_options.h"

namespace {

struct Command_line {
  std::vector<std::string> directories;
  bool no_live_view = false;
  bool large = false;
  std::string out;                    // --out: the output folder; "" the study folder
  std::optional<std::uint32_t> seed;  // --seed: the runs' seed
  bool fast_solver = false;           // --solver fast
  // The run's files and the options left to Qt, in their order.
  std::vector<std::string> rest;
};

tervano::command_line::Program Desktop_program(Command_line& line) {
  using namespace tervano::command_line;
  return {
      .name = "tervano",
      .operands = "[DEMAND_FILE REGION_FILE]",
      .description =
          "The Tervano model's desktop program. Run it in the directory that holds\n"
          "main.1 and the other input files, give that directory with --dir, or open\n"
          "it with File > Open study area folder. With a demand file and a region file\n"
          "it runs them as soon as its window opens and ends with the run (exit status\n"
          "0 completed, 1 fatal error, 2 no solution or stopped). The window shows the\n"
          "run's maps and charts; the Help menu opens the manual; tervano-batch runs a\n"
          "scenario without a window.\n",
      .epilogue =
          "Qt's own options (-platform, -style ...) are taken as well.\n"
          "\n"
          "Examples:\n"
          "  tervano --dir /tmp/olinda-run\n"
          "  tervano --dir /tmp/olinda-large-run --large demand.in1 region.fil\n"
          "  tervano --dir olinda --out ../runs/markov demand.in2 region.fil\n",
      .options = {Directory_option(line.directories, "open the study area folder DIR"),
                  Flag_option("--no-live-view",
                              "show the maps and charts only at the end of a run\n"
                              "instead of year by year",
                              line.no_live_view),
                  Large_option(line.large,
                               "tick \"Large study area\": up to 2147483647 cells,\n"
                               "64 types, 98 regions and 1024 factors"),
                  Out_option(line.out,
                             "runs write everything into DIR (File > Output folder;\n"
                             "a relative DIR is taken from the study area folder)"),
                  Seed_option(line.seed,
                              "seed the random generator of every run with S (0 to\n"
                              "4294967295); without it a run draws as it always has"),
                  Solver_option(line.fast_solver,
                                "classic (the default) or fast: tick \"Fast solver\", which\n"
                                "finds the iteration variables in a fraction of the passes")},
      .take_operands = [&line](std::vector<std::string>& rest) { line.rest = rest; },
      .leave_unknown_options = true,
  };
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != 0;
}

enum class Window_system { given, x_server_to_try, none };

// Qt ends a program whose window system cannot be reached with an abort of
// its own. Where Qt would take the X server of DISPLAY, a server that cannot
// be reached falls back to drawing nowhere, which the program then tells.
Window_system Prepare_display(const std::vector<char*>& arguments) {
  for (const char* argument : arguments)
    if (std::strcmp(argument, "-platform") == 0) return Window_system::given;
  if (Set("QT_QPA_PLATFORM") || Set("WAYLAND_DISPLAY")) return Window_system::given;
  if (!Set("DISPLAY")) return Window_system::none;
  setenv("QT_QPA_PLATFORM", "xcb;offscreen", 1);
  return Window_system::x_server_to_try;
}

int No_display() {
  std::fputs(
      "tervano: no display to open the window on (DISPLAY is not set or cannot be reached);\n"
      "tervano-batch runs a scenario without a window: tervano-batch DEMAND_FILE REGION_FILE\n",
      stderr);
  return tervano::EXIT_FATAL;
}

int Run_program(int argc, char** argv, Window_system display, const Command_line& line) {
  QApplication application(argc, argv);
  if (display == Window_system::x_server_to_try && QGuiApplication::platformName() == "offscreen")
    return No_display();
  // Qt sets the C library's locale from the environment; the model's files
  // always use a '.' as decimal point.
  std::setlocale(LC_NUMERIC, "C");
  using namespace tervano;
  try {
    // The main window is created first; the dialogs follow.
    auto* window = new TForm1;
    window->Set_live_view(!line.no_live_view);
    window->LargeBox->setChecked(line.large);
    if (!line.out.empty()) window->Set_output_folder(QString::fromLocal8Bit(line.out));
    window->Set_seed(line.seed);
    window->FastSolverBox->setChecked(line.fast_solver);
    Start_program(window);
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
  Command_line line;
  if (const auto status = tervano::command_line::Parse(Desktop_program(line), argc, argv))
    return *status;
  if (!tervano::command_line::Change_directories("tervano", line.directories))
    return tervano::EXIT_FATAL;
  std::vector<char*> arguments = {argv[0]};
  for (std::string& argument : line.rest) arguments.push_back(argument.data());
  const Window_system display = Prepare_display(arguments);
  if (display == Window_system::none) return No_display();
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  return Run_program(count, arguments.data(), display, line);
}
