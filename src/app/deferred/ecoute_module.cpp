// The sign-in's HTTP server as a module of its own: the HTTP server library
// and the TLS stack it brings are opened with it, when a sign-in starts,
// instead of before the window.
#include "app/deferred/ecoute_module.h"

#include <chrono>
#include <exception>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) nerio::auth::ServeurRetour* neria_ouvrir_serveur_retour(
    const char* etat, long long delai_connexion_ms, std::string* erreur, bool* composant) noexcept {
  static_assert(std::is_same_v<decltype(&neria_ouvrir_serveur_retour), nerio::differe::OuvrirServeur>);
  try {
    return nerio::auth::ouvrir_serveur_retour(etat, std::chrono::milliseconds(delai_connexion_ms)).release();
  } catch (const nerio::auth::ErreurConnexion& e) {
    *erreur = e.what();
    *composant = e.genre() == nerio::auth::ErreurConnexion::Genre::Composant;
  } catch (const std::exception& e) {
    *erreur = e.what();
    *composant = false;
  }
  return nullptr;
}
