// What the ensemble program shows on standard error: a line per member.
#pragma once

#include "ensemble/run/ensemble_end.h"
#include "ensemble/run/runner.h"

namespace tervano::ensemble_program {

class ConsoleEvents : public ensemble::EnsembleEvents {
 public:
  explicit ConsoleEvents(bool quiet, int rank = 0) : quiet_(quiet), rank_(rank) {}
  void Member_kept(const ensemble::MemberRecord& member) override;
  void Member_ended(const ensemble::MemberRecord& member) override;

 private:
  void Print(const ensemble::MemberRecord& member, const char* what) const;
  bool quiet_;
  int rank_;
};

// The closing line of an ensemble: how many members finished, failed,
// stopped, and where the manifest is.
void Print_end(const ensemble::EnsembleEnd& end, const std::string& out);

}  // namespace tervano::ensemble_program
