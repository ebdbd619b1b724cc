#include "auth/loopback_listener.h"

#include "auth/loopback_server.h"

namespace nerio::auth {

struct EcouteurBoucle::Etat {
  std::unique_ptr<ServeurRetour> serveur;
};

EcouteurBoucle::EcouteurBoucle(std::string etat) : e_(std::make_unique<Etat>()) {
  e_->serveur = ouvrir_serveur_retour(std::move(etat));
}

EcouteurBoucle::~EcouteurBoucle() = default;

int EcouteurBoucle::port() const {
  return e_->serveur->port();
}

std::string EcouteurBoucle::adresse_retour() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/";
}

RetourNavigateur EcouteurBoucle::attendre() {
  return e_->serveur->attendre();
}

}  // namespace nerio::auth
