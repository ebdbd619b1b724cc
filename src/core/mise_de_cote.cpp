#include "core/mise_de_cote.h"

#include <mutex>
#include <string>
#include <system_error>

#include "core/console.h"
#include "core/path_text.h"
#include "core/time_format.h"

namespace nerio {

namespace {

struct Ecoute {
  std::mutex m;
  EcouteurMiseDeCote ecouteur;
};

// Never destroyed: a detached thread may still save a file while the process ends.
Ecoute& ecoute() {
  static auto* e = new Ecoute;
  return *e;
}

}  // namespace

void ecouter_mises_de_cote(EcouteurMiseDeCote ecouteur) {
  std::lock_guard lock(ecoute().m);
  ecoute().ecouteur = std::move(ecouteur);
}

std::filesystem::path mettre_de_cote(const std::filesystem::path& chemin) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(chemin, ec))) return {};
  const std::string base = utf8(chemin.filename()) + ".illisible-" + format_heure_locale("%Y%m%d-%H%M%S");
  std::filesystem::path copie;
  for (int n = 1; n < 1000; ++n) {
    const auto essai = chemin.parent_path() / chemin_utf8(n == 1 ? base : base + "-" + std::to_string(n));
    if (!std::filesystem::exists(std::filesystem::symlink_status(essai, ec))) {
      copie = essai;
      break;
    }
  }
  if (copie.empty()) {
    console_ligne("❌ " + utf8(chemin) + " illisible, impossible à mettre de côté");
    return {};
  }
  std::filesystem::rename(chemin, copie, ec);
  if (ec) {
    console_ligne("❌ " + utf8(chemin) + " illisible, impossible à mettre de côté: " + ec.message());
    return {};
  }
  console_ligne("⚠️ " + utf8(chemin.filename()) + " illisible, mis de côté: " + utf8(copie));
  EcouteurMiseDeCote ecouteur;
  {
    std::lock_guard lock(ecoute().m);
    ecouteur = ecoute().ecouteur;
  }
  if (ecouteur) ecouteur(chemin, copie);
  return copie;
}

}  // namespace nerio
