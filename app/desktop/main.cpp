// tervano: the desktop program. Started with two or more arguments (demand
// file, region file) it runs them as soon as its window is activated and
// ends with the run. "--dir DIR" opens the study area folder DIR first;
// "--large" ticks "Large study area".
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Main_source.h"
#include "application.h"
#include "program.h"
#include "run/log.h"
#include "version.h"

namespace {

void Print_help() {
  std::puts(
      "Usage: tervano [--dir DIR] [--no-live-view] [--large] [DEMAND_FILE REGION_FILE]\n"
      "The Tervano model's desktop program. Run it in the directory that holds\n"
      "main.1 and the other input files, give that directory with --dir, or open\n"
      "it with File > Open study area folder. With a demand file and a region file\n"
      "it runs them as soon as its window opens and ends with the run (exit status\n"
      "0 completed, 1 fatal error, 2 no solution or stopped). The window shows the\n"
      "run's maps and charts; the Help menu opens the manual; tervano-batch runs a\n"
      "scenario without a window. --no-live-view shows the maps and charts only\n"
      "at the end of a run instead of year by year. --large ticks \"Large study\n"
      "area\": up to 2147483647 cells, 64 types, 98 regions and 1024 factors.\n"
      "\n"
      "Examples:\n"
      "  tervano --dir /tmp/olinda-run\n"
      "  tervano --dir /tmp/olinda-large-run --large demand.in1 region.fil");
}

// Takes "--dir DIR" (or "--dir=DIR") out of the arguments and changes into
// DIR, so that the run sees only its own arguments. False (with a message)
// when DIR cannot be entered or is missing.
bool Take_directory_option(std::vector<char*>& arguments) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string argument = arguments[i];
    std::string directory;
    size_t taken = 1;
    if (argument == "--dir") {
      if (i + 1 >= arguments.size()) {
        std::fputs("tervano: --dir needs a directory\n", stderr);
        return false;
      }
      directory = arguments[i + 1];
      taken = 2;
    } else if (argument.rfind("--dir=", 0) == 0) {
      directory = argument.substr(6);
    } else {
      continue;
    }
    if (chdir(directory.c_str()) != 0) {
      std::fprintf(stderr, "tervano: cannot change into %s: %s\n", directory.c_str(),
                   std::strerror(errno));
      return false;
    }
    arguments.erase(arguments.begin() + static_cast<long>(i),
                    arguments.begin() + static_cast<long>(i + taken));
    return true;
  }
  return true;
}

// Takes a flag out of the arguments; true when it was there.
bool Take_flag(std::vector<char*>& arguments, const char* flag) {
  for (size_t i = 1; i < arguments.size(); ++i)
    if (std::strcmp(arguments[i], flag) == 0) {
      arguments.erase(arguments.begin() + static_cast<long>(i));
      return true;
    }
  return false;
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

int Run_program(int argc, char** argv, Window_system display, bool live_view, bool large) {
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
    window->Set_live_view(live_view);
    window->LargeBox->setChecked(large);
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
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    tervano::Print_version("tervano");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    Print_help();
    return 0;
  }
  std::vector<char*> arguments(argv, argv + argc);
  if (!Take_directory_option(arguments)) return tervano::EXIT_FATAL;
  const Window_system display = Prepare_display(arguments);
  if (display == Window_system::none) return No_display();
  const bool live_view = !Take_flag(arguments, "--no-live-view");
  const bool large = Take_flag(arguments, "--large");
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  return Run_program(count, arguments.data(), display, live_view, large);
}
