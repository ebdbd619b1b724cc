#pragma once
// Starting the program when the user logs on: a command file in the per-user
// Startup folder on Windows, an XDG autostart entry elsewhere. The presence of
// the file is the switch's state; nothing else records it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nerio::platform {

struct EmplacementDemarrage {
  std::filesystem::path dossier;               // created whenever the switch is used
  std::filesystem::path fichier;               // written when on
  std::vector<std::filesystem::path> anciens;  // older start-up files, removed whenever the switch is used
};

// Windows: the Startup folder under %APPDATA% (else the home folder),
// "Neria.cmd", older "nerio_auto.bat".
// Elsewhere: $XDG_CONFIG_HOME (else ~/.config)/autostart, "neria.desktop".
EmplacementDemarrage emplacement_demarrage();

// The full path of the running executable.
std::filesystem::path executable_courant();

// The exact bytes of the start-up file that starts `executable`.
// `dossier_cree`: this program made the folder, and so removes it again when
// the switch goes off and leaves it empty. The XDG entry keeps that in a key
// of its own; on Windows the Startup folder is the system's and stays.
std::string contenu_demarrage(const std::filesystem::path& executable, bool dossier_cree = false);

// Whether the start-up file says that this program made its folder.
bool dossier_cree_par_neria(const std::filesystem::path& fichier);

// What the switch says: "Démarrer avec Windows" on Windows, "Démarrer avec la
// session" elsewhere; and the title of the feed entry when it fails.
std::string_view libelle_demarrage();
std::string_view titre_echec_demarrage();

bool demarrage_actif(const EmplacementDemarrage& e = emplacement_demarrage());

// How a file is written (the caller passes its atomic writer); it throws
// std::system_error on failure.
using EcrireFichier = std::function<void(const std::filesystem::path&, std::string_view)>;

// Empty on success, else the system's description of the failure: its
// number, its message and the path concerned.
using ErreurDemarrage = std::optional<std::string>;

// On: creates the folder, writes the start-up file for `executable`, then
// removes the older files. Off: removes the start-up file and the older ones,
// each only when present, then the folder if this program made it and it is
// left empty; a missing folder is not created just to be found empty.
ErreurDemarrage modifier_demarrage(bool actif, const EcrireFichier& ecrire,
                                   const std::filesystem::path& executable = executable_courant(),
                                   const EmplacementDemarrage& e = emplacement_demarrage());

}  // namespace nerio::platform
