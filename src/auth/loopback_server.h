#pragma once
// The HTTP side of the sign-in's loopback listener, apart from it so that the
// window program can open the HTTP server library only when a sign-in starts.
#include <chrono>
#include <memory>
#include <string>

#include "auth/loopback_listener.h"

namespace nerio::auth {

class ServeurRetour {
 public:
  virtual ~ServeurRetour() = default;  // stops listening
  virtual int port() const = 0;
  virtual RetourNavigateur attendre() = 0;                // as EcouteurBoucle::attendre
  virtual void annuler(const std::string& pourquoi) = 0;  // as EcouteurBoucle::annuler
};

// Why there is no server, with Genre::Composant.
inline constexpr const char* SERVEUR_ABSENT = "serveur HTTP local absent de cette installation";

// Listens on 127.0.0.1 at once; throws ErreurConnexion as EcouteurBoucle does.
// Each connection gets `delai_connexion` to send its request and read the page.
std::unique_ptr<ServeurRetour> ouvrir_serveur_retour(std::string etat, std::chrono::milliseconds delai_connexion);

}  // namespace nerio::auth
