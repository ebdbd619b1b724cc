#include <windows.h>

#include <optional>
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

namespace {

// The path in the OEM code page, the one cmd reads a command file in; nothing
// when a character has no place in it.
std::optional<std::string> en_page_oem(const std::wstring& w) {
  if (w.empty()) return std::string();
  const int taille = static_cast<int>(w.size());
  BOOL defaut = FALSE;
  const int n =
      WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, w.data(), taille, nullptr, 0, nullptr, &defaut);
  if (n <= 0 || defaut) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, w.data(), taille, out.data(), n, nullptr, &defaut);
  return out;
}

}  // namespace

std::string contenu_demarrage(const std::filesystem::path& executable, bool) {
  // cmd reads the file in the OEM code page: a UTF-8 or ANSI "é" names
  // another folder. A path the page cannot hold goes by its short name.
  std::optional<std::string> octets = en_page_oem(executable.wstring());
  if (!octets) {
    std::wstring court(MAX_PATH, L'\0');
    const DWORD n = GetShortPathNameW(executable.c_str(), court.data(), static_cast<DWORD>(court.size()));
    if (n > 0 && n < court.size()) {
      court.resize(n);
      octets = en_page_oem(court);
    }
  }
  if (!octets) octets = depuis_large(executable.wstring());  // no better form exists
  // cmd expands %NAME% even inside quotes; a doubled "%" stays literal.
  std::string chemin;
  for (const char c : *octets) {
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
