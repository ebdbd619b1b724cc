#pragma once
// Per-user folders the program needs from the system.
#include <filesystem>

namespace nerio::platform {

// The per-user application data root: %LOCALAPPDATA% on Windows,
// $XDG_DATA_HOME (else ~/.local/share) elsewhere; the home folder when unset.
// Elsewhere a relative value counts as unset, and with no home folder either
// the path is empty.
std::filesystem::path dossier_donnees_utilisateur();
// $HOME when it is an absolute path, else empty (Windows: the profile).
std::filesystem::path dossier_personnel();
// The folder that holds the running executable.
std::filesystem::path dossier_executable();

}  // namespace nerio::platform
