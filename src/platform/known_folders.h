#pragma once
// Per-user folders the program needs from the system.
#include <filesystem>

namespace nerio::platform {

// The per-user application data root: %LOCALAPPDATA% on Windows,
// $XDG_DATA_HOME (else ~/.local/share) elsewhere; the home folder when unset.
std::filesystem::path dossier_donnees_utilisateur();
std::filesystem::path dossier_personnel();
// The folder that holds the running executable.
std::filesystem::path dossier_executable();

}  // namespace nerio::platform
