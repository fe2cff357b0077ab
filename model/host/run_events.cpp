/*
 * Routes messages to the sink of the innermost living ReportTo, or to a silent one when there is
 * none.
 */
#include "host/run_events.h"

namespace tervano {

namespace {

RunEvents& Silent() {
  static RunEvents silent;
  return silent;
}

RunEvents* current_events = nullptr;

}  // namespace

RunEvents& Events() { return current_events != nullptr ? *current_events : Silent(); }

// Keeps the sink it replaces, so nested reporters must be destroyed in reverse order.
ReportTo::ReportTo(RunEvents& events) : previous_(current_events) { current_events = &events; }

ReportTo::~ReportTo() { current_events = previous_; }

void Report_progress(const std::string& text) {
  Events().Model_message({MessageKind::progress, text});
}

void Report_warning(const std::string& text) {
  Events().Model_message({MessageKind::warning, text});
}

}  // namespace tervano
