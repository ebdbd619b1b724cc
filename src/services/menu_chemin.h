#pragma once
// A menu photo's path as the restaurant store's file keeps it: relative to
// the data folder when the photo is inside it, so the folder can move.
#include <filesystem>
#include <string>

namespace nerio {

// The path to write: relative to `dossier` (with "/") when the photo is
// inside it, otherwise as given. UTF-8 both ways.
std::string chemin_menu_pour_fichier(const std::string& chemin, const std::filesystem::path& dossier);

// The path read back: a relative one under `dossier`; an absolute one (as
// earlier versions wrote) as it is; empty stays empty.
std::string chemin_menu_depuis_fichier(const std::string& stocke, const std::filesystem::path& dossier);

}  // namespace nerio
