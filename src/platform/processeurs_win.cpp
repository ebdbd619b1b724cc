#include "platform/processeurs.h"

#include <bit>
#include <thread>

#include "platform/windows_h.h"

namespace nerio::platform {

int processeurs_disponibles() {
  DWORD_PTR processus = 0;
  DWORD_PTR systeme = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &processus, &systeme) != 0 && processus != 0)
    return std::popcount(static_cast<unsigned long long>(processus));
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace nerio::platform
