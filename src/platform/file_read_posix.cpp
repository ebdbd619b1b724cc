#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_read.h"

namespace nerio::platform {

// A rename replaces the name, never the bytes an open reader sees. A folder
// opens but cannot be read (EISDIR): nothing.
std::optional<std::string> lire_fichier_entier(const std::filesystem::path& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string octets;
  struct stat etat {};
  if (::fstat(fd, &etat) == 0 && etat.st_size > 0) octets.reserve(static_cast<std::size_t>(etat.st_size));
  char tampon[64 * 1024];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    octets.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return octets;
}

}  // namespace nerio::platform
