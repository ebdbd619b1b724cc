#include "platform/backup_folders.h"

#include "platform/known_folders.h"

namespace nerio::platform {

DossiersCopie dossiers_sauvegarde_par_defaut(const std::filesystem::path& data_dir) {
  // Without a home folder there is no default: never a folder relative to
  // wherever the program was started.
  const auto maison = dossier_personnel();
  return {data_dir.generic_string(), maison.empty() ? std::string() : (maison / "NERIO").generic_string()};
}

}  // namespace nerio::platform
