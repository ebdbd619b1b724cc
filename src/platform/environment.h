#pragma once
// Process environment, read and written as UTF-8 on every platform.
#include <optional>
#include <string>

namespace nerio::platform {

std::optional<std::string> lire_env(const std::string& nom);
// Sets the variable; returns false when the platform refuses it.
bool definir_env(const std::string& nom, const std::string& valeur);

}  // namespace nerio::platform
