#include "services/menu_chemin.h"

#include "core/path_text.h"

namespace nerio {

std::string chemin_menu_pour_fichier(const std::string& chemin, const std::filesystem::path& dossier) {
  if (chemin.empty() || dossier.empty()) return chemin;
  const std::filesystem::path photo = chemin_utf8(chemin).lexically_normal();
  const std::filesystem::path relatif = photo.lexically_relative(dossier.lexically_normal());
  // Outside the folder (or on another drive) the path stays whole.
  if (relatif.empty() || relatif.has_root_path() || *relatif.begin() == "..") return chemin;
  const auto generique = relatif.generic_u8string();  // "/" on every system, so the file moves too
  return std::string(generique.begin(), generique.end());
}

std::string chemin_menu_depuis_fichier(const std::string& stocke, const std::filesystem::path& dossier) {
  if (stocke.empty()) return stocke;
  const std::filesystem::path p = chemin_utf8(stocke);
  // "/m/x.png" has no drive on Windows but is not relative to anything either.
  if (p.has_root_path()) return stocke;
  return utf8((dossier / p).lexically_normal());
}

}  // namespace nerio
