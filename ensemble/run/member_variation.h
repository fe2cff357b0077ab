// The inputs an ensemble varies between its members beyond the seed (the
// regression coefficients, the demand): drawn for each member before its
// run, written into the member's inputs folder and named in its request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/run_events.h"

namespace tervano::ensemble {

// The member a draw is for.
struct MemberPlan {
  int index = 0;                        // k, 0 to N-1
  std::uint32_t seed = 0;               // S + k: the member's own seed for its draws
  std::filesystem::path inputs_folder;  // OUT/member-<k>/inputs, made by whoever writes there
};

class MemberVariation {
 public:
  virtual ~MemberVariation() = default;

  // Draws the member's inputs: writes its drawn files into the plan's
  // inputs folder, points the request at them, and returns what was drawn
  // as a JSON object for the manifest ("{}" when nothing was). Called from
  // the member's own thread, several members at once: a draw depends on
  // the plan alone, never on other members or their order. Throws
  // std::runtime_error when the member cannot be drawn (the member fails
  // with that reason).
  virtual std::string Draw(const MemberPlan& plan, RunRequest& request) const = 0;
};

// Nothing drawn beyond the seed.
class NoVariation final : public MemberVariation {
 public:
  std::string Draw(const MemberPlan&, RunRequest&) const override { return "{}"; }
};

}  // namespace tervano::ensemble
