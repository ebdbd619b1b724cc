#include <windows.h>
// after windows.h, which it relies on
#include <bcrypt.h>

#include <system_error>

#include "platform/secure_random.h"

namespace nerio::platform {

std::string octets_aleatoires(std::size_t n) {
  std::string out(n, '\0');
  if (n == 0) return out;
  const NTSTATUS s = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(n),
                                     BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (s < 0) throw std::system_error(static_cast<int>(s), std::system_category(), "BCryptGenRandom");
  return out;
}

}  // namespace nerio::platform
