#include <windows.h>

#include <string>
#include <string_view>

#include "platform/autostart.h"
#include "platform/environment.h"
#include "platform/known_folders.h"
#include "platform/wide_win.h"

namespace nerio::platform {

EmplacementDemarrage emplacement_demarrage() {
  std::filesystem::path base;
  if (auto a = lire_env("APPDATA"); a && !a->empty()) {
    base = std::filesystem::path(vers_large(*a));
  } else {
    base = dossier_personnel();
  }
  EmplacementDemarrage e;
  e.dossier = base / L"Microsoft" / L"Windows" / L"Start Menu" / L"Programs" / L"Startup";
  e.fichier = e.dossier / L"Neria.cmd";
  e.anciens = {e.dossier / L"nerio_auto.bat"};
  return e;
}

std::filesystem::path executable_courant() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  return std::filesystem::path(buf);
}

std::string contenu_demarrage(const std::filesystem::path& executable, bool) {
  // cmd expands %NAME% even inside quotes; a doubled "%" stays literal.
  std::string chemin;
  for (const char c : depuis_large(executable.wstring())) {
    if (c == '%') chemin += '%';
    chemin += c;
  }
  return "@start \"\" \"" + chemin + "\"\r\n";
}

bool dossier_cree_par_neria(const std::filesystem::path&) {
  return false;  // the Startup folder belongs to the system
}

std::string_view libelle_demarrage() {
  return "Démarrer avec Windows";
}

std::string_view titre_echec_demarrage() {
  return "Démarrage Windows";
}

}  // namespace nerio::platform
