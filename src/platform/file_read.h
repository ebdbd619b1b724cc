#pragma once
// Reading a whole file that another thread or process may be replacing at the
// same moment (see durable_replace.h).
#include <filesystem>
#include <optional>
#include <string>

namespace nerio::platform {

// The file's bytes; nothing when it does not exist or cannot be read. On
// Windows an open refused while a writer renames its new version over the
// file is tried again for up to a second.
std::optional<std::string> lire_fichier_entier(const std::filesystem::path& chemin);

}  // namespace nerio::platform
