#include "auth/loopback_listener.h"

#include "auth/loopback_server.h"

namespace nerio::auth {

EcouteurBoucle::EcouteurBoucle(std::string etat) : serveur_(ouvrir_serveur_retour(std::move(etat))) {}

EcouteurBoucle::~EcouteurBoucle() = default;

int EcouteurBoucle::port() const {
  return serveur_->port();
}

std::string EcouteurBoucle::adresse_retour() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/";
}

RetourNavigateur EcouteurBoucle::attendre() {
  return serveur_->attendre();
}

void EcouteurBoucle::annuler(const std::string& pourquoi) {
  serveur_->annuler(pourquoi);
}

}  // namespace nerio::auth
