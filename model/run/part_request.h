// The request of one part of a run in parts (tervano-batch --mpi, or parts
// on threads in the tests): every part runs the whole request; the first
// part writes into the request's output folder, every other part into a
// scratch folder of its own, and every part reads the maps back from the
// first part's folder.
#pragma once

#include <string>

#include "host/run_events.h"

namespace tervano {

class CellParts;

// The request as part `parts.Part()` of `parts` runs it; scratch_folder is
// the output folder of a part other than the first (unused by the first).
// The clock seed stays the caller's: every part must be given the same.
RunRequest Request_of_part(RunRequest request, CellParts& parts, const std::string& scratch_folder);

}  // namespace tervano
