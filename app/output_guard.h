// The tools around a run never replace an input of the study area they
// work on: an output that is main.1, a map, a factor, a regression,
// conversion, neighbourhood, region or demand file is refused.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "run/directory_guards.h"

namespace tervano::tools {

// Throws the reason when `output` is one of the inputs of the study area
// in `study_area`, but for the kinds the tool is there to write.
inline void Refuse_study_area_input(const std::string& output, const std::string& study_area = ".",
                                    std::initializer_list<std::string_view> kinds_written = {}) {
  const std::string refusal = Study_area_input_refusal(output, study_area, kinds_written);
  if (!refusal.empty()) throw std::runtime_error(refusal);
}

}  // namespace tervano::tools
