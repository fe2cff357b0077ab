/*
 * Resolves how many threads to use; zero or negative settings mean omp_get_num_procs().
 */
#include "engine/parallel.h"

#include <omp.h>

#include "state/state.h"

namespace tervano {

int Thread_count() { return state.threads > 0 ? state.threads : omp_get_num_procs(); }

}  // namespace tervano
