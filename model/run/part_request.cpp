#include "run/part_request.h"

#include "engine/cell_parts.h"
#include "run/run_context.h"

namespace tervano {

RunRequest Request_of_part(RunRequest request, CellParts& parts,
                           const std::string& scratch_folder) {
  // An empty maps folder would be each part's own output folder: the
  // current directory is named as such.
  const std::string first_output = Folders_of(request).output;
  request.maps_folder = first_output.empty() ? "." : first_output;
  request.parts = &parts;
  if (parts.Part() != 0) request.output_folder = scratch_folder;
  return request;
}

}  // namespace tervano
