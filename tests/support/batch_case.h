// The cases of tests/cases as the batch program runs them: each case's
// case.txt names its run directory, its arguments and options, its exit
// status, and a stop asked of the run in its process (such a case is no
// batch run).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/run_events.h"

namespace tervano::testing {

struct BatchCase {
  std::string input = "input";  // the run directory, relative to the case folder
  std::vector<std::string> options;
  std::vector<std::string> files;  // the demand file, then the region file
  int status = 0;
  // The stop asked of the run in its process (its point and numbers, as in
  // case.txt); empty for a batch run.
  std::vector<std::string> stop;

  bool Stops() const { return !stop.empty(); }

  // The batch program's arguments: the options, then the two files.
  std::vector<std::string> Arguments() const;
};

BatchCase Read_case(const std::filesystem::path& case_txt);
// The names of the cases under `cases` that are batch runs, sorted.
std::vector<std::string> Batch_case_names(const std::filesystem::path& cases);
// The request the batch program makes of the case in the study folder,
// writing into the output folder ("": the study folder), on one thread.
RunRequest Request_of_case(const BatchCase& settings, const std::filesystem::path& study,
                           const std::filesystem::path& output = {});

}  // namespace tervano::testing
