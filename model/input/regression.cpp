#include "input/input.h"

namespace tervano {

void Read_regression() {}
void Read_neigh_regression() {}

}  // namespace tervano
