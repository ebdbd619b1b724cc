#pragma once
// Opening a folder in the system's file manager.
#include <filesystem>

#include "platform/ouverture.h"

namespace nerio::platform {

// Opens the folder without a shell: ShellExecuteW("open") on Windows,
// elsewhere `xdg-open <absolute path>` started with an argument vector and
// waited for at most `attente` (see lancer_ouvreur). NERIA_FOLDER_OPENER
// names another opener program. Only an existing folder is handed on (the
// open action on a file would run a program or a script), and always as an
// absolute path, so it can never read as an option. Fails when the path is
// not a folder, when the opener cannot be started or reports a failure.
Ouverture ouvrir_dossier(const std::filesystem::path& dossier,
                         std::chrono::milliseconds attente = ATTENTE_OUVREUR);

}  // namespace nerio::platform
