#include "platform/backup_folders.h"

namespace nerio::platform {

DossiersCopie dossiers_sauvegarde_par_defaut(const std::filesystem::path& /*data_dir*/) {
  return {"E:/quorvel-main", "C:/NERIO"};
}

}  // namespace nerio::platform
