/*
 * Asks the kernel for the affinity mask first, and the C++ library when that gives no count.
 */
#include "host/processors.h"

#include <sched.h>

#include <thread>

namespace host {

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) {
      return static_cast<unsigned>(count);
    }
  }
  const unsigned online = std::thread::hardware_concurrency();
  // 0 means the count is unknown.
  return online > 0 ? online : 1;
}

}  // namespace host
