#include <cerrno>
#include <system_error>

#include "platform/secure_random.h"

#if defined(__linux__)
#include <sys/random.h>
#else
#include <stdlib.h>
#endif

namespace nerio::platform {

std::string octets_aleatoires(std::size_t n) {
  std::string out(n, '\0');
#if defined(__linux__)
  std::size_t fait = 0;
  while (fait < n) {
    const ssize_t r = ::getrandom(out.data() + fait, n - fait, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    fait += static_cast<std::size_t>(r);
  }
#else
  ::arc4random_buf(out.data(), n);
#endif
  return out;
}

}  // namespace nerio::platform
