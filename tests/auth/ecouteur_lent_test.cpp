// The loopback listener under connections that trickle their request: the
// browser's redirect must still be answered while they are held.
#include "auth/loopback_listener.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace nerio::auth {
namespace {

#ifdef _WIN32
using Prise = SOCKET;
void fermer(Prise s) { ::closesocket(s); }
constexpr int SANS_SIGNAL = 0;
#else
using Prise = int;
void fermer(Prise s) { ::close(s); }
constexpr int SANS_SIGNAL = MSG_NOSIGNAL;
#endif

Prise relier(int port) {
  Prise s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return s;
}

// Connections that each send one byte of a request every half second, until told to stop.
class Goutteurs {
 public:
  Goutteurs(int port, int n) {
    for (int i = 0; i < n; ++i) prises.push_back(relier(port));
    fil = std::thread([this] {
      const std::string requete = "GET /?code=lent&state=lent HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      for (std::size_t k = 0; !arret; ++k) {
        for (Prise s : prises) ::send(s, &requete[k % requete.size()], 1, SANS_SIGNAL);
        for (int t = 0; t < 50 && !arret; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~Goutteurs() {
    arreter();
    for (Prise s : prises) fermer(s);
  }
  void arreter() {
    arret = true;
    if (fil.joinable()) fil.join();
  }
  bool en_cours() const { return !arret; }
  std::vector<Prise> prises;

 private:
  std::atomic<bool> arret{false};
  std::thread fil;
};

TEST(EcouteurLent, la_redirection_repond_pendant_soixante_connexions_lentes) {
  // A long per-connection deadline: none of the slow connections is cut during the test.
  EcouteurBoucle e("etat-juste", std::chrono::minutes(1), std::chrono::seconds(30));
  Goutteurs g(e.port(), 60);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let them be accepted first

  httplib::Client c("127.0.0.1", e.port());
  c.set_read_timeout(std::chrono::seconds(5));  // what the test waits at most
  const auto res = c.Get("/?code=le-code&state=etat-juste");
  EXPECT_TRUE(g.en_cours());
  ASSERT_TRUE(res) << "no answer within 5 s while 60 slow connections were open";
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("Neria a reçu la réponse de Google"), std::string::npos);
  const RetourNavigateur r = e.attendre();
  EXPECT_EQ(r.code, "le-code");
  EXPECT_EQ(r.erreur, "");
}

TEST(EcouteurLent, une_connexion_lente_est_coupee_apres_son_delai) {
  EcouteurBoucle e("etat", std::chrono::minutes(1), std::chrono::milliseconds(300));
  Goutteurs g(e.port(), 1);
  const Prise s = g.prises.at(0);
#ifdef _WIN32
  DWORD attente = 5000;
#else
  timeval attente{5, 0};  // what the test waits at most
#endif
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&attente), sizeof attente);
  char tampon[512];
  // The listener closes it (0, or a reset); a time-out means it was held.
  const auto debut = std::chrono::steady_clock::now();
  const auto n = ::recv(s, tampon, sizeof tampon, 0);
  const bool attente_ecoulee = n < 0 && std::chrono::steady_clock::now() - debut >= std::chrono::seconds(4);
  EXPECT_FALSE(attente_ecoulee) << "the slow connection was still open after 5 s";
  EXPECT_LE(n, 0) << "a request never finished gets no page";
}

}  // namespace
}  // namespace nerio::auth
