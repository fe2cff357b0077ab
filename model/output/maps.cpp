#include "output/output.h"

namespace tervano {

void Write_maps() {}

}  // namespace tervano
