#include <windows.h>

#include "platform/environment.h"
#include "platform/known_folders.h"
#include "platform/wide_win.h"

namespace nerio::platform {

std::filesystem::path dossier_personnel() {
  if (auto h = lire_env("USERPROFILE"); h && !h->empty()) return std::filesystem::path(vers_large(*h));
  return std::filesystem::path(L"C:\\");
}

std::filesystem::path dossier_donnees_utilisateur() {
  if (auto x = lire_env("LOCALAPPDATA"); x && !x->empty()) return std::filesystem::path(vers_large(*x));
  return dossier_personnel();
}

std::filesystem::path dossier_executable() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  return std::filesystem::path(buf).parent_path();
}

}  // namespace nerio::platform
