#include <cstdlib>

#include "platform/environment.h"

namespace nerio::platform {

std::optional<std::string> lire_env(const std::string& nom) {
  const char* v = std::getenv(nom.c_str());
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

bool definir_env(const std::string& nom, const std::string& valeur) {
  return ::setenv(nom.c_str(), valeur.c_str(), 1) == 0;
}

}  // namespace nerio::platform
