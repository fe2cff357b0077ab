// Measures what following a run costs the window: replays the events of a
// finished run (its log: every pass, every year, every year's maps) into
// the main window with the live view on and off, handling pending messages
// as often as the run's worker hands its passes over, and prints the CPU
// time of each.
//   tervano_live_view_cost RUN_DIR [REPETITIONS]
// Divide the difference by the CPU time of the run itself (tervano-batch on
// the same study area) for the share the live view adds to a run.
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Main_source.h"
#include "input/main_parameters_reader.h"
#include "input/tokens.h"
#include "program.h"
#include "results_view.h"
#include "run_log.h"

namespace {

double Cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

// Pending messages at most every 20 ms, as the passes come in batches.
void Handle_pending_messages() {
  static QElapsedTimer since;
  if (since.isValid() && since.elapsed() < 20) return;
  QCoreApplication::processEvents();
  since.start();
}

double Replay(tervano::TForm1& window, const tervano::Run_log& log, bool live, int interval_ms) {
  using namespace tervano;
  window.Set_live_view(live);
  window.Results->Set_follow_interval(interval_ms);
  std::string main_text;
  MainParameters main;
  if (Read_whole_file("main.1", main_text)) main = Main_parameters_of(main_text, LARGE_CAPACITIES);
  const double start = Cpu_seconds();
  window.Run_started({log.demand_file, log.region_file, log.start_year, log.end_year,
                      static_cast<int>(log.years.size()), main});
  for (const Year_record& year : log.years) {
    window.Year_started({year.index, static_cast<int>(log.years.size())});
    Handle_pending_messages();
    for (const Pass_record& pass : year.passes) {
      window.Pass_done({year.index, pass.pass, static_cast<float>(pass.largest_deviation),
                        pass.average_deviation, 0, false});
      Handle_pending_messages();
    }
    YearReport report{year.index,
                      static_cast<int>(log.years.size()),
                      year.passes.empty() ? 0 : year.passes.back().pass,
                      0,
                      {}};
    const Year_totals totals = Totals_of(year, log.n_cover);
    for (int k = 0; k < log.n_cover; ++k)
      report.areas.push_back({k, 0, static_cast<float>(totals.allocated[k]), totals.demand[k]});
    window.Year_solved(report);
    window.Maps_written({year.index, {"cov_all." + std::to_string(year.index)}});
    Handle_pending_messages();
  }
  QCoreApplication::processEvents();
  return Cpu_seconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("Usage: tervano_live_view_cost RUN_DIR [REPETITIONS]\n", stderr);
    return 64;
  }
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) return 1;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string error;
  const auto log = tervano::Read_run_log("log.fil", error);
  if (!log) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  auto* window = new tervano::TForm1;
  window->Set_command_line({});
  tervano::Start_program(window);
  // Without the live view, with it as it runs (redrawn at most once a
  // second), and with every event drawn at once (the cost of each redraw).
  std::vector<double> off, on, every;
  for (int i = 0; i < repetitions; ++i) {
    off.push_back(Replay(*window, *log, false, 1000));
    on.push_back(Replay(*window, *log, true, 1000));
    every.push_back(Replay(*window, *log, true, 0));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf(
      "replay of %zu years, CPU seconds, median of %d: without the live view %.3f, with it "
      "%.3f, drawing every event %.3f\n",
      log->years.size(), repetitions, median(off), median(on), median(every));
  tervano::Close_program();
  return 0;
}
