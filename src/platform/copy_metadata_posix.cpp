#include "platform/copy_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <system_error>

namespace nerio::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void _echec(const char* quoi, const fs::path& p, int err) {
  throw fs::filesystem_error(quoi, p, std::error_code(err, std::generic_category()));
}

struct stat _lire_stat(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) _echec("lecture des attributs", p, errno);
  return st;
}

// Permissions first, then the times: chmod leaves them alone, a later write would not.
void _appliquer(const struct stat& st, const fs::path& vers) {
  if (::chmod(vers.c_str(), st.st_mode & 07777) != 0) _echec("copie des permissions", vers, errno);
  const struct timespec temps[2] = {st.st_atim, st.st_mtim};
  if (::utimensat(AT_FDCWD, vers.c_str(), temps, 0) != 0) _echec("copie des dates", vers, errno);
}

}  // namespace

void _copier_fichier_meta(const fs::path& de, const fs::path& vers) {
  // Read before the copy: reading the content may move the source's access time.
  const struct stat st = _lire_stat(de);
  struct stat st_vers {};
  if (::stat(vers.c_str(), &st_vers) == 0 && S_ISREG(st_vers.st_mode) && (st_vers.st_mode & S_IWUSR) == 0) {
    // An earlier copy of a read-only file must not block its replacement.
    ::chmod(vers.c_str(), (st_vers.st_mode & 07777) | S_IWUSR);
  }
  fs::copy_file(de, vers, fs::copy_options::overwrite_existing);
  _appliquer(st, vers);
}

ApplicateurMeta _lire_meta_dossier(const fs::path& de) {
  const struct stat st = _lire_stat(de);
  return [st](const fs::path& vers) { _appliquer(st, vers); };
}

}  // namespace nerio::platform
