/*
 * Reports an ensemble's progress on stderr: both member events go through Print, which quiet_
 * silences, while Print_end writes its closing line regardless.
 */
#include "console_events.h"

#include <cstdio>
#include <filesystem>
#include <numeric>
#include <system_error>

namespace tervano::ensemble_program {

void ConsoleEvents::Member_kept(const ensemble::MemberRecord& member) { Print(member, "kept"); }

void ConsoleEvents::Member_ended(const ensemble::MemberRecord& member) {
  Print(member, ensemble::Status_name(member.status));
}

void ConsoleEvents::Print(const ensemble::MemberRecord& member, const char* what) const {
  if (quiet_) return;
  const int passes = std::accumulate(member.passes.begin(), member.passes.end(), 0);
  std::string line = "member " + std::to_string(member.index) + " (seed " +
                     std::to_string(member.seed) + "): " + what;
  // Passes of {3, 4, 2} give "3 years, 9 passes": one entry per year, added up above. A member
  // that did not finish shows its reason, if it has one.
  if (member.status == ensemble::MemberStatus::finished)
    line += ", " + std::to_string(member.passes.size()) + " years, " + std::to_string(passes) +
            " passes";
  else if (!member.reason.empty())
    line += ": " + member.reason;
  // Rank 0 goes unmarked.
  if (rank_ > 0) line += " [rank " + std::to_string(rank_) + "]";
  std::fprintf(stderr, "%s\n", line.c_str());
}

void Print_end(const ensemble::EnsembleEnd& end, const std::string& out) {
  // The folder as seen from where the user started, whatever -C entered.
  std::error_code error;
  // The error_code overload reports a failure without throwing. lexically_normal then folds the
  // path as text: /runs/a/../b becomes /runs/b.
  const std::string folder = std::filesystem::absolute(out, error).lexically_normal().string();
  std::fprintf(stderr,
               "tervano-ensemble: %d finished, %d failed, %d stopped; see %s/manifest.json%s\n",
               end.finished, end.failed, end.stopped, folder.c_str(),
               end.stopped > 0 ? " (--resume goes on)" : "");
}

}  // namespace tervano::ensemble_program
