#include "platform/processeurs.h"

#include <sched.h>

#include <thread>

namespace nerio::platform {

int processeurs_disponibles() {
#ifdef __linux__
  cpu_set_t ensemble;
  CPU_ZERO(&ensemble);
  if (sched_getaffinity(0, sizeof ensemble, &ensemble) == 0) {
    const int n = CPU_COUNT(&ensemble);
    if (n > 0) return n;
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace nerio::platform
