#include "app/model/etat_fenetre.h"

#include <algorithm>
#include <cstdint>

namespace nerio::app {

void EtatFenetre::changer_page(std::string page) {
  page_ = std::move(page);
  const std::uint64_t demande = ++demandes_;
  // A copy: a listener may add or remove listeners while it is told.
  const auto ecouteurs = ecouteurs_;
  for (const auto& [id, ecouteur] : ecouteurs) {
    // A listener asked for another page: the rest hear that one only.
    if (demande != demandes_) return;
    ecouteur(page_);
  }
}

std::size_t EtatFenetre::ajouter_ecouteur(Ecouteur ecouteur) {
  ecouteurs_.emplace_back(prochain_id_, std::move(ecouteur));
  return prochain_id_++;
}

void EtatFenetre::retirer_ecouteur(std::size_t id) {
  std::erase_if(ecouteurs_, [id](const auto& e) { return e.first == id; });
}

}  // namespace nerio::app
