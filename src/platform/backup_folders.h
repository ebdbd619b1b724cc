#pragma once
// The folders "sauvegarde" copies between when the settings name none.
#include <filesystem>
#include <string>

namespace nerio::platform {

struct DossiersCopie {
  std::string application;  // what is backed up
  std::string sauvegarde;   // where the copy goes
};

// Windows: "E:/quorvel-main" and "C:/NERIO", as the program has always used.
// Elsewhere those cannot exist: the data folder and ~/NERIO.
DossiersCopie dossiers_sauvegarde_par_defaut(const std::filesystem::path& data_dir);

}  // namespace nerio::platform
