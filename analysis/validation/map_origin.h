// Where a map that a validation compares comes from, by the record of the
// run of its folder.
#pragma once

#include <optional>
#include <string>

#include "run/run_record.h"
#include "validate.h"

namespace tervano::analysis {

// The origin of `file`, the name given, read from `path`, against the
// record of the run whose outputs it names; without a record, or for a
// name with a folder of its own, only its name and path.
MapOrigin Origin_of(const std::string& role, const std::string& file, const std::string& path,
                    const std::optional<RunRecord>& record);

}  // namespace tervano::analysis
