#include "engine/parallel.h"

#include <omp.h>

namespace tervano {

int Thread_count(int requested) { return requested > 0 ? requested : omp_get_num_procs(); }

}  // namespace tervano
