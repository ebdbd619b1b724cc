#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_read.h"

namespace nerio::platform {

// A rename replaces the name, never the bytes an open reader sees.
LectureFichier lire_fichier_regulier(const std::filesystem::path& chemin, std::size_t plafond) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {EtatLecture::absent, {}};
    // O_NOFOLLOW refuses a final link with ELOOP; a pipe opened for writing
    // elsewhere, a socket: ENXIO.
    if (errno == ELOOP || errno == ENXIO || errno == EMLINK) return {EtatLecture::special, {}};
    return {EtatLecture::erreur, {}};
  }
  LectureFichier r;
  struct stat etat {};
  if (::fstat(fd, &etat) != 0) {
    r.etat = EtatLecture::erreur;
  } else if (!S_ISREG(etat.st_mode)) {
    r.etat = EtatLecture::special;
  } else if (static_cast<unsigned long long>(etat.st_size) > plafond) {
    r.etat = EtatLecture::trop_grand;
  } else {
    r.etat = EtatLecture::lu;
    r.octets.reserve(static_cast<std::size_t>(etat.st_size));
    char tampon[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, tampon, sizeof tampon);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) r.etat = EtatLecture::erreur;
      if (n <= 0) break;
      // A file that grows while it is read is held to the cap all the same.
      if (static_cast<std::size_t>(n) > plafond - r.octets.size()) {
        r.etat = EtatLecture::trop_grand;
        break;
      }
      r.octets.append(tampon, static_cast<std::size_t>(n));
    }
    if (r.etat != EtatLecture::lu) r.octets.clear();
  }
  ::close(fd);
  return r;
}

std::error_code ajouter_a_fichier_regulier(const std::filesystem::path& chemin, std::string_view octets) {
  const int fd = ::open(chemin.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0644);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENXIO) return std::make_error_code(std::errc::invalid_argument);
    return {errno, std::generic_category()};
  }
  std::error_code ec;
  struct stat etat {};
  if (::fstat(fd, &etat) != 0) {
    ec = {errno, std::generic_category()};
  } else if (!S_ISREG(etat.st_mode)) {
    ec = std::make_error_code(std::errc::invalid_argument);
  }
  for (std::size_t fait = 0; !ec && fait < octets.size();) {
    const ssize_t n = ::write(fd, octets.data() + fait, octets.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ec = {errno, std::generic_category()};
    if (n > 0) fait += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && !ec) ec = {errno, std::generic_category()};
  return ec;
}

bool existe_sans_etre_regulier(const std::filesystem::path& chemin) {
  struct stat etat {};
  if (::lstat(chemin.c_str(), &etat) != 0) return false;
  return !S_ISREG(etat.st_mode);
}

}  // namespace nerio::platform
