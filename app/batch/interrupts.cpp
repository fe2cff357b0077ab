/*
 * Turns signals into a flag that the run's events poll: the handler only records the first signal,
 * and Request_stop is called later from ordinary code.
 */
#include "interrupts.h"

#include <unistd.h>

#include <csignal>

namespace tervano::batch {

namespace {

volatile std::sig_atomic_t interrupt_requested = 0;

void On_interrupt(int) {
  if (interrupt_requested) {
    static const char message[] = "\nInterrupted\n";
    // Only async-signal-safe calls are allowed here, hence write and _exit; the length leaves out
    // the terminating zero.
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    // 130 is 128 plus 2, the number of SIGINT.
    _exit(130);
  }
  interrupt_requested = 1;
}

void Take_signal(int signal) {
  struct sigaction action {};
  action.sa_handler = On_interrupt;
  // Reads and writes of the run go on after the handler instead of failing.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void Install_interrupt_handler(Interrupts taken) {
  Take_signal(SIGINT);
  if (taken == Interrupts::interrupt) return;
  Take_signal(SIGTERM);
  Take_signal(SIGUSR1);
}

bool Interrupt_requested() { return interrupt_requested != 0; }

void StopOnInterrupt::Take_interrupt() {
  if (run_ != nullptr && Interrupt_requested()) run_->Request_stop();
}

}  // namespace tervano::batch
