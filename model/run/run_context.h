// What the steps of a run work with, taken by reference: the run's record,
// its log, its events, its folders and its stop token. A Run holds one for
// its whole life; a tool or a test that makes single steps builds its own.
#pragma once

#include <atomic>
#include <string>

#include "host/run_events.h"
#include "run/log.h"
#include "state/state.h"

namespace tervano {

// Where a run reads and writes. The study folder holds the study area's
// inputs; the output folder receives everything the run writes and holds
// each year's land cover after the first. Both name the current directory
// when empty.
struct RunFolders {
  std::string study;
  std::string output;
  // Where the maps that the run reads back are: the output folder, or in
  // a run in parts the first part's.
  std::string maps;

  // The path of a file in either folder: the name as it is for the current
  // directory, else the name under the folder (an absolute name as it is).
  std::string Study(const std::string& name) const { return In(study, name); }
  std::string Output(const std::string& name) const { return In(output, name); }
  std::string Maps(const std::string& name) const { return In(maps, name); }

  static std::string In(const std::string& folder, const std::string& name);
};

// The folders of a request: its output folder, or the study folder when it
// names none.
RunFolders Folders_of(const RunRequest& request);

struct RunContext {
  // A context whose events go nowhere, in the current directory.
  RunContext() : RunContext(silent_events_) {}
  explicit RunContext(RunEvents& events, RunFolders folders = {})
      : events(events), folders(std::move(folders)) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  ModelState state;  // the record
  RunLog log;
  RunEvents& events;
  RunFolders folders;
  // Set by any thread; the run takes it at the start of a year and after
  // each pass.
  std::atomic<bool> stop_requested{false};

 private:
  RunEvents silent_events_;  // the events of a context made without any
};

}  // namespace tervano
