// Whether a folder may take a new study area: not over one already there
// unless asked, not beside the results of its runs, and never over the
// sources the import reads.
#pragma once

#include <string>

#include "import.h"

namespace tervano::gis {

// Why the import may not write into request.output_dir, in one line
// naming the folder or the source; "" when it may.
std::string Import_target_refusal(const ImportRequest& request, bool overwrite);

}  // namespace tervano::gis
