#include "platform/backup_folders.h"

#include "platform/known_folders.h"

namespace nerio::platform {

DossiersCopie dossiers_sauvegarde_par_defaut(const std::filesystem::path& data_dir) {
  return {data_dir.generic_string(), (dossier_personnel() / "NERIO").generic_string()};
}

}  // namespace nerio::platform
