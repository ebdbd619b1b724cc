#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/durable_replace.h"

namespace nerio::platform {

namespace {

std::error_code derniere_erreur() {
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

bool tout_ecrire(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::error_code ecrire_sur_disque(const std::filesystem::path& chemin, std::string_view octets) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return derniere_erreur();
  std::error_code ec;
  if (!tout_ecrire(fd, octets) || ::fsync(fd) != 0) ec = derniere_erreur();
  if (::close(fd) != 0 && !ec) ec = derniere_erreur();
  return ec;
}

std::error_code remplacer_durablement(const std::filesystem::path& source,
                                      const std::filesystem::path& cible) {
  if (std::rename(source.c_str(), cible.c_str()) != 0) return derniere_erreur();
  // The new name lives in the folder's own entries: sync them too. A file
  // system that cannot sync a folder (some network ones) still has the rename.
  const auto dossier = cible.parent_path().empty() ? std::filesystem::path(".") : cible.parent_path();
  const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return {};
}

}  // namespace nerio::platform
