#pragma once
// An httplib server on 127.0.0.1, on a port the system picks, served from a
// thread of its own: what every local peer of the tests starts with.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace nerio::peers {

// Binds an httplib server to 127.0.0.1 on a port the system picks and returns
// the port (0 on failure). The library listens with a queue of 5, so a burst
// of parallel clients would see dropped handshakes and one-second retries; the
// queue is lengthened once the socket listens.
inline int lier_serveur(httplib::Server& serveur) {
  auto ecoute = std::make_shared<std::atomic<socket_t>>(INVALID_SOCKET);
  serveur.set_socket_options([ecoute](socket_t s) {
    httplib::default_socket_options(s);
    *ecoute = s;
  });
  const int port = serveur.bind_to_any_port("127.0.0.1");
  if (port > 0 && *ecoute != INVALID_SOCKET) ::listen(*ecoute, 256);
  return port;
}

// An httplib server on 127.0.0.1 running on a thread of its own. The owner
// registers its routes on `serveur`, then calls demarrer(). Declare it as the
// owner's last member: it is then destroyed first, raising `arret` (so that
// scripted silences end within milliseconds) and stopping the server before
// anything its handlers use goes away.
class ServeurHttpLocal {
 public:
  httplib::Server serveur;
  std::atomic<bool> arret{false};

  ServeurHttpLocal() = default;
  ServeurHttpLocal(const ServeurHttpLocal&) = delete;
  ServeurHttpLocal& operator=(const ServeurHttpLocal&) = delete;

  void demarrer(const char* nom) {
    port_ = lier_serveur(serveur);
    if (port_ <= 0) throw std::runtime_error(std::string(nom) + ": aucun port libre");
    fil_ = std::thread([this] {
      serveur.listen_after_bind();
      termine_ = true;
    });
  }

  ~ServeurHttpLocal() {
    arret = true;
    if (!fil_.joinable()) return;
    // stop() only works once the accept loop runs; call it exactly once.
    while (!serveur.is_running() && !termine_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!termine_) serveur.stop();
    fil_.join();
  }

  int port() const { return port_; }

 private:
  int port_ = 0;
  std::thread fil_;
  std::atomic<bool> termine_{false};
};

}  // namespace nerio::peers
