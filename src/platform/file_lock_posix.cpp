#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/file_lock.h"

namespace nerio::platform {

VerrouFichier::VerrouFichier(const std::filesystem::path& chemin) : poignee_(-1) {
  const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "verrou " + chemin.string());
  // Each open() is its own open file description, so two holders in one
  // process exclude each other as well as two processes do.
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "verrou " + chemin.string());
  }
  poignee_ = fd;
}

VerrouFichier::~VerrouFichier() {
  if (poignee_ >= 0) ::close(static_cast<int>(poignee_));  // closing releases the lock
}

VerrouFichier::VerrouFichier(VerrouFichier&& autre) noexcept : poignee_(autre.poignee_) {
  autre.poignee_ = -1;
}

std::uint64_t id_processus() {
  return static_cast<std::uint64_t>(::getpid());
}

bool processus_existe(std::uint64_t id) {
  if (id == 0 || id > static_cast<std::uint64_t>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace nerio::platform
