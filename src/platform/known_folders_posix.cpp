#include <unistd.h>

#include <system_error>

#include "platform/environment.h"
#include "platform/known_folders.h"

namespace nerio::platform {

std::filesystem::path dossier_personnel() {
  if (auto h = lire_env("HOME"); h && !h->empty()) return *h;
  return "/";
}

std::filesystem::path dossier_donnees_utilisateur() {
  if (auto x = lire_env("XDG_DATA_HOME"); x && !x->empty()) return *x;
  return dossier_personnel() / ".local" / "share";
}

std::filesystem::path dossier_executable() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

}  // namespace nerio::platform
