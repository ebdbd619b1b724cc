#include <sys/mman.h>

#include <cstdint>

#include "platform/large_pages.h"

namespace nerio::platform {

void demander_grandes_pages(const void* debut, std::size_t taille) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // The kernel's transparent large pages are 2 MB on every platform this
  // builds for; only whole ones inside the buffer, so no neighbour's memory
  // is advised.
  constexpr std::uintptr_t grande = std::uintptr_t{2} << 20;
  const auto d = reinterpret_cast<std::uintptr_t>(debut);
  const std::uintptr_t a = (d + grande - 1) / grande * grande;
  const std::uintptr_t b = (d + taille) / grande * grande;
  if (debut != nullptr && b > a) (void)madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
#else
  (void)debut;
  (void)taille;
#endif
}

}  // namespace nerio::platform
