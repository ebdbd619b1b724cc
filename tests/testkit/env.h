#pragma once
// Sets (or, with no value, unsets) an environment variable for one test and
// puts back what was there before.
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace nerio::test {

class VariableEnv {
 public:
  VariableEnv(std::string nom, std::optional<std::string> valeur)
      : nom_(std::move(nom)), avant_(platform::lire_env(nom_)) {
    poser(valeur);
  }
  VariableEnv(std::string nom, const char* valeur)
      : VariableEnv(std::move(nom), valeur ? std::optional<std::string>(valeur) : std::nullopt) {}
  ~VariableEnv() { poser(avant_); }
  VariableEnv(const VariableEnv&) = delete;
  VariableEnv& operator=(const VariableEnv&) = delete;

 private:
  void poser(const std::optional<std::string>& valeur) {
    if (valeur) {
      platform::definir_env(nom_, *valeur);
    } else {
#ifdef _WIN32
      _putenv_s(nom_.c_str(), "");
#else
      ::unsetenv(nom_.c_str());
#endif
    }
  }

  std::string nom_;
  std::optional<std::string> avant_;
};

}  // namespace nerio::test
