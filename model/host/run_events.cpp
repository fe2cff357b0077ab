/*
 * Each helper tags a text with its kind and passes it straight to the front end's Model_message.
 */
#include "host/run_events.h"

namespace tervano {

void Report_progress(RunEvents& events, const std::string& text) {
  events.Model_message({MessageKind::progress, text});
}

void Report_warning(RunEvents& events, const std::string& text) {
  events.Model_message({MessageKind::warning, text});
}

}  // namespace tervano
