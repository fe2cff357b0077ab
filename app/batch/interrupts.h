// The interrupts of the batch program: the first asks the run to stop (taken
// at the start of a year or after a pass), a second ends the program at once.
#pragma once

#include "host/run_events.h"
#include "run/run.h"

namespace tervano::batch {

enum class Interrupts {
  // SIGINT, as a user's Ctrl-C sends it.
  interrupt,
  // SIGINT, SIGTERM and SIGUSR1: a rank of a run over ranks. mpirun passes
  // its own interrupt or termination on as SIGTERM (a second later, and
  // ends itself with status 1), and SIGUSR1 as it is, leaving the ranks'
  // status to be its own.
  interrupt_terminate_and_user,
};

// Makes the signals of `taken` ask the run to stop.
void Install_interrupt_handler(Interrupts taken);

// A first interrupt has come.
bool Interrupt_requested();

// The events of a run without a console (a rank other than 0): an
// interrupt asks the run to stop at the run's next event.
class StopOnInterrupt : public RunEvents {
 public:
  void Stop(Run& run) { run_ = &run; }
  void Year_started(const YearStart&) override { Take_interrupt(); }
  void Pass_done(const PassReport&) override { Take_interrupt(); }

 private:
  void Take_interrupt();
  Run* run_ = nullptr;
};

}  // namespace tervano::batch
