// The report of a calibration: a text table per equation in the layout of
// R's summary(glm), the same figures as CSV and JSON, and the ROC and TOC
// points of every equation as CSV.
#pragma once

#include <string>

#include "calibrate.h"

namespace tervano::analysis {

std::string Calibration_text(const Calibration& calibration);
std::string Calibration_csv(const Calibration& calibration);
std::string Calibration_json(const Calibration& calibration);
std::string Calibration_roc_csv(const Calibration& calibration);
std::string Calibration_toc_csv(const Calibration& calibration);

// "1.23e-05", "< 2e-16" as R prints p values, and R's significance stars.
std::string Format_p(double p);
std::string Stars(double p);

}  // namespace tervano::analysis
