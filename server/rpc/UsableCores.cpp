/*
 * Counts the calling thread's affinity mask, or asks the standard library, whose answer may be 0,
 * when that fails.
 */
#include "UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace server {

unsigned UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace server
