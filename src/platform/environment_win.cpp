#include <windows.h>

#include <cstdlib>

#include "platform/environment.h"
#include "platform/wide_win.h"

namespace nerio::platform {

std::optional<std::string> lire_env(const std::string& nom) {
  const std::wstring wnom = vers_large(nom);
  const DWORD n = GetEnvironmentVariableW(wnom.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring w(n, L'\0');
  const DWORD lu = GetEnvironmentVariableW(wnom.c_str(), w.data(), n);
  w.resize(lu);
  return depuis_large(w);
}

bool definir_env(const std::string& nom, const std::string& valeur) {
  // _wputenv_s keeps the C runtime's copy (getenv) in step with the process block.
  return _wputenv_s(vers_large(nom).c_str(), vers_large(valeur).c_str()) == 0;
}

}  // namespace nerio::platform
