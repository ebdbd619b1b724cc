#include <unistd.h>

#include <optional>
#include <system_error>

#include "platform/environment.h"
#include "platform/known_folders.h"

namespace nerio::platform {

namespace {

// The XDG rules: a relative value is ignored, as if it were unset.
std::optional<std::filesystem::path> absolu(const char* variable) {
  auto v = lire_env(variable);
  if (!v || v->empty()) return std::nullopt;
  std::filesystem::path p(*v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

}  // namespace

std::filesystem::path dossier_personnel() {
  return absolu("HOME").value_or(std::filesystem::path());
}

std::filesystem::path dossier_donnees_utilisateur() {
  if (auto x = absolu("XDG_DATA_HOME")) return *x;
  const auto maison = dossier_personnel();
  if (maison.empty()) return {};
  return maison / ".local" / "share";
}

std::filesystem::path dossier_executable() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

}  // namespace nerio::platform
