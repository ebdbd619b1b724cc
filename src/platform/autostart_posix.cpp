#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/autostart.h"
#include "platform/environment.h"
#include "platform/known_folders.h"

namespace nerio::platform {

namespace {

// Written into the entry when this program made the autostart folder.
constexpr std::string_view CLE_DOSSIER_CREE = "X-Neria-Created-Folder=true";

// One Exec argument: quoted, with the characters the quoting reserves
// escaped, then "%" doubled (field codes), then the string-value escapes.
std::string argument_exec(const std::string& brut) {
  std::string cite = "\"";
  for (const char c : brut) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') cite += '\\';
    if (c == '%') cite += '%';
    cite += c;
  }
  cite += '"';
  std::string valeur;
  for (const char c : cite) {
    switch (c) {
      case '\\':
        valeur += "\\\\";
        break;
      case '\n':
        valeur += "\\n";
        break;
      case '\t':
        valeur += "\\t";
        break;
      case '\r':
        valeur += "\\r";
        break;
      default:
        valeur += c;
    }
  }
  return valeur;
}

}  // namespace

EmplacementDemarrage emplacement_demarrage() {
  std::filesystem::path base;
  // A relative XDG value is ignored, as the XDG rules say.
  if (auto x = lire_env("XDG_CONFIG_HOME"); x && !x->empty() && std::filesystem::path(*x).is_absolute()) {
    base = *x;
  } else if (const auto maison = dossier_personnel(); !maison.empty()) {
    base = maison / ".config";
  }
  EmplacementDemarrage e;
  if (base.empty()) return e;  // no home folder: switching fails and says so
  e.dossier = base / "autostart";
  e.fichier = e.dossier / "neria.desktop";
  return e;
}

std::filesystem::path executable_courant() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe;
}

std::string contenu_demarrage(const std::filesystem::path& executable, bool dossier_cree) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Neria\n"
         "Exec=" +
         argument_exec(executable.string()) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n" +
         (dossier_cree ? std::string(CLE_DOSSIER_CREE) + "\n" : std::string());
}

bool dossier_cree_par_neria(const std::filesystem::path& fichier) {
  std::ifstream in(fichier);
  std::string ligne;
  while (std::getline(in, ligne)) {
    if (ligne == CLE_DOSSIER_CREE) return true;
  }
  return false;
}

std::string_view libelle_demarrage() {
  return "Démarrer avec la session";
}

std::string_view titre_echec_demarrage() {
  return "Démarrage avec la session";
}

}  // namespace nerio::platform
