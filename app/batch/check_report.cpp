/*
 * Checks the demand file and the region file, given in that order as files[0] and files[1]; only
 * errors decide the status, so notes alone still return 0.
 */
#include "check_report.h"

#include <cstdio>

#include "check/check.h"

namespace tervano::batch {

int Report_check(const std::vector<std::string>& files, bool large,
                 const std::string& regression_file) {
  const CheckReport report = Check_inputs(files[0], files[1], large, regression_file);
  for (const InputProblem& problem : report.errors) std::printf("%s\n", Describe(problem).c_str());
  for (const InputProblem& note : report.notes) std::printf("note: %s\n", Describe(note).c_str());
  return report.errors.empty() ? 0 : 1;
}

}  // namespace tervano::batch
