// The members' pairwise agreement in the last year (agreement.csv): for
// every pair of finished members, the share of cells on which their maps
// agree, Cohen's Kappa of one map against the other, and the figure of
// merit of their changes from the initial map. Two members' maps are in
// memory at a time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ensemble/summary/study_frame.h"

namespace tervano::ensemble {

struct MemberFolder {
  int index = 0;
  std::filesystem::path folder;
};

// The table over the cells with data in the initial map and both members'
// maps, one line per pair a < b in member order:
// member_a,member_b,agreement,kappa,figure_of_merit ("%.6f"; an empty
// field where a figure is undefined, as Kappa of two maps of one type).
// Throws std::runtime_error when a member's map cannot be read.
std::string Agreement_csv(const StudyFrame& frame, const std::filesystem::path& study_folder,
                          const std::vector<MemberFolder>& members);

}  // namespace tervano::ensemble
