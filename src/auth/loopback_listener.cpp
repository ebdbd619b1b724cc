#include "auth/loopback_listener.h"

#include "auth/loopback_server.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace nerio::auth {

EcouteurBoucle::EcouteurBoucle(std::string etat, std::chrono::milliseconds delai,
                               std::chrono::milliseconds delai_connexion)
    : serveur_(ouvrir_serveur_retour(std::move(etat), delai_connexion)), delai_(delai) {}

EcouteurBoucle::~EcouteurBoucle() = default;

int EcouteurBoucle::port() const {
  return serveur_->port();
}

std::string EcouteurBoucle::adresse_retour() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/";
}

RetourNavigateur EcouteurBoucle::attendre() {
  // A timer ends the wait as a cancellation would; it stops as soon as the wait does.
  std::mutex m;
  std::condition_variable cv;
  bool fini = false;
  std::thread minuteur([&] {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, delai_, [&] { return fini; })) serveur_->annuler(ATTENTE_DEPASSEE);
  });
  RetourNavigateur r = serveur_->attendre();
  {
    std::lock_guard lock(m);
    fini = true;
  }
  cv.notify_all();
  minuteur.join();
  return r;
}

void EcouteurBoucle::annuler(const std::string& pourquoi) {
  serveur_->annuler(pourquoi);
}

}  // namespace nerio::auth
