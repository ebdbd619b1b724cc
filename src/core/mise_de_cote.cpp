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

namespace {

const char* mot_du_nom(RaisonMiseDeCote raison) {
  return raison == RaisonMiseDeCote::trop_gros ? ".trop-gros-" : ".illisible-";
}

}  // namespace

RaisonMiseDeCote raison_de_la_copie(const std::filesystem::path& copie) {
  return utf8(copie.filename()).find(mot_du_nom(RaisonMiseDeCote::trop_gros)) != std::string::npos
             ? RaisonMiseDeCote::trop_gros
             : RaisonMiseDeCote::illisible;
}

std::filesystem::path mettre_de_cote(const std::filesystem::path& chemin, RaisonMiseDeCote raison) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(chemin, ec))) return {};
  const std::string base = utf8(chemin.filename()) + mot_du_nom(raison) + format_heure_locale("%Y%m%d-%H%M%S");
  const std::string etat = raison == RaisonMiseDeCote::trop_gros ? " trop gros" : " illisible";
  std::filesystem::path copie;
  for (int n = 1; n < 1000; ++n) {
    const auto essai = chemin.parent_path() / chemin_utf8(n == 1 ? base : base + "-" + std::to_string(n));
    if (!std::filesystem::exists(std::filesystem::symlink_status(essai, ec))) {
      copie = essai;
      break;
    }
  }
  if (copie.empty()) {
    console_ligne("❌ " + utf8(chemin) + etat + ", impossible à mettre de côté");
    return {};
  }
  std::filesystem::rename(chemin, copie, ec);
  if (ec) {
    console_ligne("❌ " + utf8(chemin) + etat + ", impossible à mettre de côté: " + ec.message());
    return {};
  }
  console_ligne("⚠️ " + utf8(chemin.filename()) + etat + ", mis de côté: " + utf8(copie));
  EcouteurMiseDeCote ecouteur;
  {
    std::lock_guard lock(ecoute().m);
    ecouteur = ecoute().ecouteur;
  }
  if (ecouteur) ecouteur(chemin, copie);
  return copie;
}

}  // namespace nerio
