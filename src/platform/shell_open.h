#pragma once
// Opening a folder in the system's file manager.
#include <filesystem>

namespace nerio::platform {

// Opens the folder without a shell: ShellExecuteW("open") on Windows,
// elsewhere `xdg-open <absolute path>` started with an argument vector and
// reaped in the background, never waited for. NERIA_FOLDER_OPENER names
// another opener program. Only an existing folder is handed on (the open
// action on a file would run a program or a script), and always as an
// absolute path, so it can never read as an option. Returns false when the
// path is not a folder or the opener could not be started.
bool ouvrir_dossier(const std::filesystem::path& dossier);

}  // namespace nerio::platform
