// The sign-in's loopback server, opened from its module at the first sign-in.
// The module is looked for beside the program, then in NERIA_DOSSIER_MODULES:
// where the package puts it, relative to the program, or the build folder.
#include <filesystem>
#include <system_error>

#include "app/deferred/differe.h"
#include "app/deferred/ecoute_module.h"

namespace nerio::auth {

namespace {

std::string chemin_module() {
  std::error_code ec;
  const auto dossier = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  if (!ec) {
    auto voisin = dossier / NERIA_MODULE_ECOUTE;
    if (std::filesystem::exists(voisin, ec)) return voisin.string();
  }
  // An absolute folder (the build's) replaces the program's folder.
  return (dossier / NERIA_DOSSIER_MODULES / NERIA_MODULE_ECOUTE).lexically_normal().string();
}

}  // namespace

std::unique_ptr<ServeurRetour> ouvrir_serveur_retour(std::string etat, std::chrono::milliseconds delai_connexion) {
  static const std::string chemin = chemin_module();
  static differe::Bibliotheque module{chemin.c_str(), {}, nullptr};
  const auto ouvrir = reinterpret_cast<differe::OuvrirServeur>(differe::symbole(module, NERIA_ECOUTE_ENTREE));
  if (ouvrir == nullptr)
    throw ErreurConnexion(SERVEUR_ABSENT, ErreurConnexion::Genre::Composant);
  std::string erreur;
  bool composant = false;
  ServeurRetour* serveur = ouvrir(etat.c_str(), delai_connexion.count(), &erreur, &composant);
  if (serveur == nullptr)
    throw ErreurConnexion(erreur, composant ? ErreurConnexion::Genre::Composant : ErreurConnexion::Genre::Autre);
  return std::unique_ptr<ServeurRetour>(serveur);
}

}  // namespace nerio::auth
