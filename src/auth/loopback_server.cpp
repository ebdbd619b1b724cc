#include "auth/loopback_server.h"

#ifdef NERIA_AVEC_HTTPLIB
// The library brings the platform's socket headers (and Winsock's start-up).
#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <string_view>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#endif

namespace nerio::auth {

#ifdef NERIA_AVEC_HTTPLIB

namespace {

constexpr const char* PAGE_RECUE =
    "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Neria</title></head>"
    "<body style=\"font-family:sans-serif;text-align:center;margin-top:15%\">"
    "<h1>Neria a reçu la réponse de Google</h1>"
    "<p>Tu peux fermer cette page et revenir dans Neria.</p></body></html>";
constexpr const char* PAGE_REFUSEE =
    "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Neria</title></head>"
    "<body style=\"font-family:sans-serif;text-align:center;margin-top:15%\">"
    "<h1>La connexion n'a pas abouti</h1>"
    "<p>Ferme cette page puis réessaie depuis Neria.</p></body></html>";
// Anyone on this machine may call the listener; a request that does not carry
// this flow's state is turned away and the real redirect still awaited.
constexpr const char* PAGE_ETAT =
    "<!doctype html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>Neria</title></head>"
    "<body style=\"font-family:sans-serif;text-align:center;margin-top:15%\">"
    "<h1>Requête refusée</h1>"
    "<p>Cette adresse n'attend que la réponse de Google à la connexion en cours.</p></body></html>";

// Compares without stopping at the first difference.
bool egaux(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

#ifdef _WIN32
using Prise = SOCKET;
constexpr Prise PRISE_NULLE = INVALID_SOCKET;
void fermer(Prise s) { ::closesocket(s); }
int scruter(pollfd* f, std::size_t n, int ms) { return ::WSAPoll(f, static_cast<ULONG>(n), ms); }
void sans_blocage(Prise s) {
  u_long oui = 1;
  ::ioctlsocket(s, FIONBIO, &oui);
}
constexpr int SANS_SIGNAL = 0;
#else
using Prise = int;
constexpr Prise PRISE_NULLE = -1;
void fermer(Prise s) { ::close(s); }
int scruter(pollfd* f, std::size_t n, int ms) { return ::poll(f, static_cast<nfds_t>(n), ms); }
void sans_blocage(Prise s) { ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL, 0) | O_NONBLOCK); }
constexpr int SANS_SIGNAL = MSG_NOSIGNAL;
#endif

// A request line and headers past this are not a browser's redirect.
constexpr std::size_t TETE_MAX = 16 * 1024;

int valeur_hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decoder(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '+') {
      out += ' ';
    } else if (v[i] == '%' && i + 2 < v.size() && valeur_hexa(v[i + 1]) >= 0 && valeur_hexa(v[i + 2]) >= 0) {
      out += static_cast<char>(valeur_hexa(v[i + 1]) * 16 + valeur_hexa(v[i + 2]));
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

using Parametres = std::multimap<std::string, std::string>;

Parametres parametres(std::string_view requete) {
  Parametres p;
  while (!requete.empty()) {
    const auto et = requete.find('&');
    const std::string_view paire = requete.substr(0, et);
    if (!paire.empty()) {
      const auto egal = paire.find('=');
      p.emplace(decoder(paire.substr(0, egal)), egal == std::string_view::npos ? "" : decoder(paire.substr(egal + 1)));
    }
    if (et == std::string_view::npos) break;
    requete.remove_prefix(et + 1);
  }
  return p;
}

std::string reponse(int statut, const char* raison, const std::string& page) {
  return "HTTP/1.1 " + std::to_string(statut) + " " + raison +
         "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
         "Referrer-Policy: no-referrer\r\nConnection: close\r\nContent-Length: " +
         std::to_string(page.size()) + "\r\n\r\n" + page;
}

// One accept loop on one thread that never waits on a single connection: each
// has its own deadline, and a slow one cannot hold up the browser's redirect.
class ServeurBoucle : public ServeurRetour {
 public:
  ServeurBoucle(std::string etat, std::chrono::milliseconds delai_connexion)
      : etat_attendu(std::move(etat)), delai(delai_connexion) {
    ecoute = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (ecoute == PRISE_NULLE) throw ErreurConnexion("écoute locale impossible : socket refusée");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof a;
    if (::bind(ecoute, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ecoute, 64) != 0 ||
        ::getsockname(ecoute, reinterpret_cast<sockaddr*>(&a), &taille) != 0) {
      fermer(ecoute);
      throw ErreurConnexion("écoute locale impossible : aucun port libre sur 127.0.0.1");
    }
    port_ = ntohs(a.sin_port);
    sans_blocage(ecoute);
    fil = std::thread([this] { boucle(); });
  }

  ~ServeurBoucle() override {
    arret = true;
    fil.join();
    for (const Connexion& c : connexions) fermer(c.prise);
    fermer(ecoute);
  }

  int port() const override { return port_; }

  RetourNavigateur attendre() override {
    std::unique_lock lock(m);
    cv.wait(lock, [this] { return retour.has_value() && page_envoyee; });
    return *retour;
  }

  void annuler(const std::string& pourquoi) override {
    std::lock_guard lock(m);
    if (retour) return;
    retour = RetourNavigateur{{}, pourquoi};
    page_envoyee = true;
    cv.notify_all();
  }

 private:
  struct Connexion {
    Prise prise;
    std::chrono::steady_clock::time_point limite;
    std::string recu;
    std::string a_envoyer;
    std::size_t envoye = 0;
    bool porte_le_retour = false;
  };

  void boucle() {
    std::vector<pollfd> f;
    while (!arret) {
      f.assign(1, pollfd{ecoute, POLLIN, 0});
      for (const Connexion& c : connexions)
        f.push_back(pollfd{c.prise, static_cast<short>(c.a_envoyer.empty() ? POLLIN : POLLOUT), 0});
      // A short tick so that the destructor's stop is seen.
      if (scruter(f.data(), f.size(), 50) < 0) continue;
      const auto maintenant = std::chrono::steady_clock::now();
      for (std::size_t i = connexions.size(); i-- > 0;) {
        Connexion& c = connexions[i];
        const short ev = f[i + 1].revents;
        bool finie = false;
        if (ev & (POLLERR | POLLHUP | POLLNVAL)) {
          finie = true;
        } else if (c.a_envoyer.empty() && (ev & POLLIN)) {
          finie = lire(c);
        } else if (!c.a_envoyer.empty() && (ev & POLLOUT)) {
          finie = ecrire(c);
        }
        if (!finie && maintenant >= c.limite) finie = true;
        if (finie) {
          fermer(c.prise);
          connexions.erase(connexions.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      if (f[0].revents & POLLIN) accepter();
    }
  }

  void accepter() {
    for (;;) {
      const Prise s = ::accept(ecoute, nullptr, nullptr);
      if (s == PRISE_NULLE) return;
      sans_blocage(s);
      if (connexions.size() >= CONNEXIONS_MAX) {
        fermer(connexions.front().prise);
        connexions.erase(connexions.begin());
      }
      connexions.push_back(Connexion{s, std::chrono::steady_clock::now() + delai, {}, {}, 0, false});
    }
  }

  // True when the connection is done with.
  bool lire(Connexion& c) {
    char tampon[4096];
    const auto n = ::recv(c.prise, tampon, sizeof tampon, 0);
    if (n <= 0) return true;
    c.recu.append(tampon, static_cast<std::size_t>(n));
    const auto fin = c.recu.find("\r\n\r\n");
    if (fin == std::string::npos) {
      if (c.recu.size() <= TETE_MAX) return false;
      c.a_envoyer = reponse(431, "Request Header Fields Too Large", "");
      return ecrire(c);
    }
    traiter(c, c.recu.substr(0, c.recu.find("\r\n")));
    return ecrire(c);
  }

  bool ecrire(Connexion& c) {
    const auto n = ::send(c.prise, c.a_envoyer.data() + c.envoye,
                          static_cast<int>(c.a_envoyer.size() - c.envoye), SANS_SIGNAL);
    if (n < 0) return false;  // would block: poll again
    c.envoye += static_cast<std::size_t>(n);
    if (c.envoye < c.a_envoyer.size()) return false;
    // Only once its page is out may the flow stop the listener, or the browser
    // would be left with an empty page.
    if (c.porte_le_retour) {
      std::lock_guard lock(m);
      page_envoyee = true;
      cv.notify_all();
    }
    return true;
  }

  void traiter(Connexion& c, const std::string& ligne) {
    // "GET <target> HTTP/1.x"
    const auto e1 = ligne.find(' ');
    const auto e2 = ligne.rfind(' ');
    if (e1 == std::string::npos || e2 <= e1 || ligne.compare(e2 + 1, 5, "HTTP/") != 0) {
      c.a_envoyer = reponse(400, "Bad Request", "");
      return;
    }
    const std::string methode = ligne.substr(0, e1);
    const std::string cible = ligne.substr(e1 + 1, e2 - e1 - 1);
    const auto q = cible.find('?');
    if (cible.substr(0, q) != "/") {
      c.a_envoyer = reponse(404, "Not Found", "");
      return;
    }
    if (methode != "GET") {
      c.a_envoyer = reponse(405, "Method Not Allowed", "");
      return;
    }
    const Parametres p = parametres(q == std::string::npos ? std::string_view{} : std::string_view(cible).substr(q + 1));
    const auto etat = p.find("state");
    if (p.count("state") != 1 || !egaux(etat->second, etat_attendu)) {
      c.a_envoyer = reponse(400, "Bad Request", PAGE_ETAT);
      return;
    }
    std::lock_guard lock(m);
    if (!retour) {
      retour = lire_retour(p);
      c.porte_le_retour = true;
    }
    c.a_envoyer = reponse(200, "OK", retour->code.empty() ? PAGE_REFUSEE : PAGE_RECUE);
  }

  static RetourNavigateur lire_retour(const Parametres& p) {
    RetourNavigateur r;
    if (const auto e = p.find("error"); e != p.end()) {
      r.erreur = e->second.empty() ? "erreur sans code" : e->second;
    } else if (p.count("code") != 1 || p.find("code")->second.empty()) {
      r.erreur = "code absent";
    } else {
      r.code = p.find("code")->second;
    }
    return r;
  }

  std::string etat_attendu;
  std::chrono::milliseconds delai;
  Prise ecoute = PRISE_NULLE;
  int port_ = 0;
  std::vector<Connexion> connexions;  // oldest first; touched by the loop's thread only
  std::thread fil;
  std::atomic<bool> arret{false};
  std::mutex m;
  std::condition_variable cv;
  std::optional<RetourNavigateur> retour;
  bool page_envoyee = false;
};

}  // namespace

std::unique_ptr<ServeurRetour> ouvrir_serveur_retour(std::string etat, std::chrono::milliseconds delai_connexion) {
  return std::make_unique<ServeurBoucle>(std::move(etat), delai_connexion);
}

#else  // no HTTP server component in this build

std::unique_ptr<ServeurRetour> ouvrir_serveur_retour(std::string, std::chrono::milliseconds) {
  throw ErreurConnexion(SERVEUR_ABSENT, ErreurConnexion::Genre::Composant);
}

#endif

}  // namespace nerio::auth
