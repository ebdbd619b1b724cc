#pragma once
// Local stand-ins on 127.0.0.1 for an OpenAI-style chat-completions service,
// plus raw TCP helpers for failures HTTP cannot script: a reset connection, a
// port where nothing listens, a listener whose queue is full.
//
//   ChatPeer peer;                                  // POST /v1/chat/completions
//   peer.ajouter(Comportement::statut_http(401));   // first request
//   peer.ajouter(Comportement::contenu("Salut").apres(300ms));
//   peer.ajouter(Comportement::flux({"Sa", "lut"}, 50ms).coupe_apres(1));  // streamed
//   client.api_base = peer.base();                  // "http://127.0.0.1:<port>/v1"
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "peers/corps_geant.h"
#include "peers/flux_sse.h"
#include "peers/serveur_local.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace nerio::peers {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// Small socket layer shared by the raw helpers.
namespace _tcp {

#ifdef _WIN32
using Socket = SOCKET;
inline constexpr Socket INVALIDE = INVALID_SOCKET;
inline void fermer(Socket s) {
  ::closesocket(s);
}
inline void finir_envoi(Socket s) {
  ::shutdown(s, SD_SEND);
}
inline void sans_blocage(Socket s) {
  u_long oui = 1;
  ::ioctlsocket(s, FIONBIO, &oui);
}
inline bool bloquerait() {
  return ::WSAGetLastError() == WSAEWOULDBLOCK;
}
inline int attendre(pollfd* fds, unsigned long n, int ms) {
  return ::WSAPoll(fds, n, ms);
}
#else
using Socket = int;
inline constexpr Socket INVALIDE = -1;
inline void fermer(Socket s) {
  ::close(s);
}
inline void finir_envoi(Socket s) {
  ::shutdown(s, SHUT_WR);
}
inline void sans_blocage(Socket s) {
  ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
}
inline bool bloquerait() {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}
inline int attendre(pollfd* fds, unsigned long n, int ms) {
  return ::poll(fds, static_cast<nfds_t>(n), ms);
}
#endif

inline sockaddr_in boucle_locale(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<unsigned short>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A socket bound to 127.0.0.1 on a port the system picks; returns the port.
inline Socket lier(int& port) {
  Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALIDE) throw std::runtime_error("socket() impossible");
  sockaddr_in a = boucle_locale(0);
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    fermer(s);
    throw std::runtime_error("bind() impossible");
  }
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  port = ntohs(a.sin_port);
  return s;
}

// Closing with a zero linger sends RST instead of FIN.
inline void reinitialiser(Socket s) {
  linger l{};
  l.l_onoff = 1;
  l.l_linger = 0;
  ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
  fermer(s);
}

inline void envoyer_tout(Socket s, std::string_view donnees) {
#ifdef MSG_NOSIGNAL
  constexpr int DRAPEAUX = MSG_NOSIGNAL;  // a client that hung up must not kill the test with SIGPIPE
#else
  constexpr int DRAPEAUX = 0;
#endif
  while (!donnees.empty()) {
    const auto n = ::send(s, donnees.data(), static_cast<int>(donnees.size()), DRAPEAUX);
    if (n <= 0) return;
    donnees.remove_prefix(static_cast<std::size_t>(n));
  }
}

inline std::string adresse(int port, std::string_view chemin) {
  return "http://127.0.0.1:" + std::to_string(port) + std::string(chemin);
}

}  // namespace _tcp

// ---------------------------------------------------------------------------
// What the chat peer does with one request.
struct Comportement {
  enum class Genre { Contenu, ContenuNul, Statut, PasJson, ChoixVides, Geant, Flux };
  Genre genre = Genre::Contenu;
  std::string texte;  // the content (Contenu) or the whole body (Statut, PasJson)
  int statut = 200;
  std::chrono::milliseconds silence{0};  // said nothing for this long before answering
  CorpsGeant geant{};                    // Geant: the body, made while it is sent
  ScenarioFlux scenario{};               // Flux: the pieces, their pace, a break

  static Comportement contenu(std::string c) { return {Genre::Contenu, std::move(c), 200, {}}; }
  static Comportement contenu_nul() { return {Genre::ContenuNul, {}, 200, {}}; }
  static Comportement statut_http(int s,
                                  std::string corps = R"({"error":{"message":"refusé","type":"peer"}})") {
    return {Genre::Statut, std::move(corps), s, {}};
  }
  static Comportement pas_json(std::string corps = "<html>Bad gateway</html>") {
    return {Genre::PasJson, std::move(corps), 200, {}};
  }
  static Comportement choix_vides() { return {Genre::ChoixVides, {}, 200, {}}; }
  static Comportement corps_geant(CorpsGeant corps) {
    Comportement c{Genre::Geant, {}, 200, {}};
    c.geant = std::move(corps);
    return c;
  }
  // A 200 answer of `taille` bytes in all whose content is 'a' repeated: a
  // valid answer once whole, so only a bound on the body can refuse it.
  // CorpsGeant::SANS_FIN: the content never ends.
  static Comportement contenu_geant(std::uint64_t taille, bool longueur_annoncee = false) {
    return corps_geant(
        CorpsGeant{R"({"id":"chatcmpl-peer","choices":[{"index":0,"message":{"role":"assistant","content":")",
                   "a", R"("},"finish_reason":"stop"}]})", taille, longueur_annoncee});
  }
  // Streamed when the request asks for it ("stream": true); otherwise the
  // same text whole, once the stream would have ended.
  static Comportement flux_selon(ScenarioFlux s) {
    Comportement c{Genre::Flux, {}, 200, {}};
    c.scenario = std::move(s);
    return c;
  }
  static Comportement flux(std::vector<std::string> morceaux, std::chrono::milliseconds pas = {}) {
    return flux_selon(ScenarioFlux{std::move(morceaux), pas});
  }
  // `texte` word by word at `mots_par_seconde`.
  static Comportement flux_au_rythme(std::string_view texte, double mots_par_seconde) {
    return flux(decouper_en_mots(texte),
                std::chrono::milliseconds(static_cast<long long>(1000.0 / mots_par_seconde + 0.5)));
  }
  Comportement coupe_apres(int morceaux) const {
    Comportement c = *this;
    c.scenario.coupure = morceaux;
    return c;
  }
  Comportement puis_silence(std::chrono::milliseconds duree) const {
    Comportement c = *this;
    c.scenario.silence_fin = duree;
    return c;
  }
  // Keep-alive comments every `periode` while the stream waits.
  Comportement avec_battement(std::chrono::milliseconds periode) const {
    Comportement c = *this;
    c.scenario.battement = periode;
    return c;
  }
  Comportement apres(std::chrono::milliseconds duree) const {
    Comportement c = *this;
    c.silence = duree;
    return c;
  }
};

struct RequeteRecue {
  std::string methode;
  std::string chemin;
  std::vector<std::pair<std::string, std::string>> entetes;
  std::string corps;
  std::chrono::milliseconds attente{0};  // from arrival to the answer (or the peer's shutdown)

  // The first header of that name (case-insensitive), if any.
  std::optional<std::string> entete(std::string_view nom) const {
    for (const auto& [n, v] : entetes) {
      if (n.size() == nom.size() &&
          std::equal(n.begin(), n.end(), nom.begin(),
                     [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
        return v;
    }
    return std::nullopt;
  }
};

// A TCP port on 127.0.0.1 that is bound but never listens: every connection
// to it is refused, for as long as the object lives (no other program can
// take the port in the meantime).
class PortFerme {
 public:
  PortFerme() : socket_(_tcp::lier(port_)) {}
  ~PortFerme() { _tcp::fermer(socket_); }
  PortFerme(const PortFerme&) = delete;
  PortFerme& operator=(const PortFerme&) = delete;
  int port() const { return port_; }
  std::string adresse(std::string_view chemin = "/v1") const { return _tcp::adresse(port_, chemin); }

 private:
  int port_ = 0;
  _tcp::Socket socket_;
};

// OpenAI-style chat completions on 127.0.0.1: POST /v1/chat/completions. Each
// request takes the next scripted behaviour, or the default when none is left.
// GET /v1/models lists the models given to modeles(), or answers 404 until then.
class ChatPeer {
 public:
  ChatPeer() {
    local_.serveur.Post("/v1/chat/completions",
                        [this](const httplib::Request& req, httplib::Response& res) { _traiter(req, res); });
    local_.serveur.Get("/v1/models",
                       [this](const httplib::Request& req, httplib::Response& res) { _modeles(req, res); });
    local_.demarrer("ChatPeer");
  }

  ChatPeer(const ChatPeer&) = delete;
  ChatPeer& operator=(const ChatPeer&) = delete;

  void ajouter(Comportement c) {
    std::lock_guard lock(mutex_);
    file_.push_back(std::move(c));
  }
  void par_defaut(Comportement c) {
    std::lock_guard lock(mutex_);
    defaut_ = std::move(c);
  }
  void modeles(std::vector<std::string> ids) {
    std::lock_guard lock(mutex_);
    modeles_ = std::move(ids);
  }

  int port() const { return local_.port(); }
  std::string base() const { return _tcp::adresse(local_.port(), "/v1"); }
  // An address of the same shape where every connection is refused.
  std::string adresse_refusee() {
    std::lock_guard lock(mutex_);
    if (!ferme_) ferme_.emplace();
    return ferme_->adresse("/v1");
  }

  std::vector<RequeteRecue> requetes() const {
    std::lock_guard lock(mutex_);
    return recues_;
  }
  std::size_t nombre_requetes() const {
    std::lock_guard lock(mutex_);
    return recues_.size();
  }
  // Bytes of every giant body sent so far.
  const CompteurEnvoi& envoi_geant() const { return *envoi_geant_; }

  static std::string reponse_json(const Comportement& c, const std::string& modele) {
    nlohmann::ordered_json corps;
    corps["id"] = "chatcmpl-peer";
    corps["object"] = "chat.completion";
    corps["model"] = modele;
    corps["choices"] = nlohmann::ordered_json::array();
    if (c.genre != Comportement::Genre::ChoixVides) {
      nlohmann::ordered_json message;
      message["role"] = "assistant";
      message["content"] = c.genre == Comportement::Genre::ContenuNul ? nlohmann::ordered_json()
                                                                      : nlohmann::ordered_json(c.texte);
      nlohmann::ordered_json choix;
      choix["index"] = 0;
      choix["message"] = std::move(message);
      choix["finish_reason"] = "stop";
      corps["choices"].push_back(std::move(choix));
    }
    return corps.dump();
  }

 private:
  void _traiter(const httplib::Request& req, httplib::Response& res) {
    const auto arrivee = std::chrono::steady_clock::now();
    Comportement c;
    std::size_t indice = 0;
    {
      std::lock_guard lock(mutex_);
      if (!file_.empty()) {
        c = std::move(file_.front());
        file_.pop_front();
      } else {
        c = defaut_;
      }
      RequeteRecue r;
      r.methode = req.method;
      r.chemin = req.path;
      for (const auto& [n, v] : req.headers) r.entetes.emplace_back(n, v);
      r.corps = req.body;
      indice = recues_.size();
      recues_.push_back(std::move(r));
    }
    // Small steps, so a silent request never holds up the peer's shutdown.
    while (!local_.arret && std::chrono::steady_clock::now() - arrivee < c.silence)
      std::this_thread::sleep_for(2ms);
    {
      std::lock_guard lock(mutex_);
      recues_[indice].attente =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - arrivee);
    }
    switch (c.genre) {
      case Comportement::Genre::Statut:
        res.status = c.statut;
        res.set_content(c.texte, "application/json");
        break;
      case Comportement::Genre::PasJson:
        res.status = 200;
        res.set_content(c.texte, "text/html");
        break;
      case Comportement::Genre::Geant:
        res.status = c.statut;
        servir_corps_geant(res, c.geant, envoi_geant_, &local_.arret);
        break;
      default: {
        const auto demande = nlohmann::json::parse(req.body, nullptr, false);
        std::string modele = "mimo-v2.5";
        if (demande.is_object() && demande.contains("model") && demande["model"].is_string())
          modele = demande["model"].get<std::string>();
        if (c.genre == Comportement::Genre::Flux) {
          const bool flux = demande.is_object() && demande.contains("stream") && demande["stream"] == true;
          c.scenario.modele = modele;
          if (flux) {
            servir_flux(res, c.scenario, &local_.arret);
            break;
          }
          const auto fin = std::chrono::steady_clock::now() +
                           c.scenario.pas * static_cast<int>(c.scenario.morceaux.size()) +
                           c.scenario.silence_fin;
          while (!local_.arret && std::chrono::steady_clock::now() < fin) std::this_thread::sleep_for(1ms);
          c = Comportement::contenu(c.scenario.texte());
        }
        res.status = 200;
        res.set_content(reponse_json(c, modele), "application/json");
      }
    }
  }

  void _modeles(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    RequeteRecue r;
    r.methode = req.method;
    r.chemin = req.path;
    for (const auto& [n, v] : req.headers) r.entetes.emplace_back(n, v);
    recues_.push_back(std::move(r));
    if (!modeles_) {
      res.status = 404;
      res.set_content(R"({"error":{"message":"not found","type":"peer"}})", "application/json");
      return;
    }
    nlohmann::ordered_json corps;
    corps["object"] = "list";
    corps["data"] = nlohmann::ordered_json::array();
    for (const auto& id : *modeles_)
      corps["data"].push_back({{"id", id}, {"object", "model"}, {"owned_by", "peer"}});
    res.status = 200;
    res.set_content(corps.dump(), "application/json");
  }

  mutable std::mutex mutex_;
  std::optional<std::vector<std::string>> modeles_;
  std::deque<Comportement> file_;
  Comportement defaut_ = Comportement::contenu("Bonjour, je suis le pair de test.");
  std::vector<RequeteRecue> recues_;
  std::optional<PortFerme> ferme_;
  std::shared_ptr<CompteurEnvoi> envoi_geant_ = std::make_shared<CompteurEnvoi>();
  ServeurHttpLocal local_;  // last: stopped before the members above go away
};

// ---------------------------------------------------------------------------
// A raw TCP listener on 127.0.0.1 that scripts each connection, for failures
// below HTTP: reset at once, or hold the connection in silence and then send
// raw bytes. Connections are served one after another.
class EcouteurTcp {
 public:
  struct Action {
    enum class Genre { Couper, Retenir, Egoutter };
    Genre genre = Genre::Retenir;
    std::chrono::milliseconds duree{0};  // Retenir: silence before `reponse`; Egoutter: between bytes
    std::string reponse;                 // raw bytes sent afterwards; empty: just close

    static Action couper() { return {Genre::Couper, {}, {}}; }
    static Action retenir(std::chrono::milliseconds d, std::string reponse = {}) {
      return {Genre::Retenir, d, std::move(reponse)};
    }
    // Once the request is in, `reponse` one byte every `pas`: never silent for
    // long, headers never done (what a total deadline is for).
    static Action egoutter(std::chrono::milliseconds pas, std::string reponse) {
      return {Genre::Egoutter, pas, std::move(reponse)};
    }
  };

  struct Connexion {
    std::string recu;                    // bytes the client sent
    std::chrono::milliseconds tenue{0};  // until the client hung up, or the reply went out
    bool client_parti = false;           // the client closed before the silence ended
  };

  // A complete "HTTP/1.1 <statut>" answer with a JSON body.
  static std::string reponse_http(int statut, const std::string& corps) {
    return "HTTP/1.1 " + std::to_string(statut) +
           " Peer\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
           std::to_string(corps.size()) + "\r\n\r\n" + corps;
  }

  EcouteurTcp() : socket_(_tcp::lier(port_)) {
    if (::listen(socket_, 16) != 0) {
      _tcp::fermer(socket_);
      throw std::runtime_error("listen() impossible");
    }
    fil_ = std::thread([this] { _boucle(); });
  }
  ~EcouteurTcp() {
    arret_ = true;
    fil_.join();
    _tcp::fermer(socket_);
  }
  EcouteurTcp(const EcouteurTcp&) = delete;
  EcouteurTcp& operator=(const EcouteurTcp&) = delete;

  void ajouter(Action a) {
    std::lock_guard lock(mutex_);
    file_.push_back(std::move(a));
  }
  void par_defaut(Action a) {
    std::lock_guard lock(mutex_);
    defaut_ = std::move(a);
  }
  int port() const { return port_; }
  std::string adresse(std::string_view chemin = "/v1") const { return _tcp::adresse(port_, chemin); }
  std::vector<Connexion> connexions() const {
    std::lock_guard lock(mutex_);
    return connexions_;
  }
  // The connections once `n` are finished, or as many as there are after `delai`:
  // a client may give up before the listener has noticed.
  std::vector<Connexion> attendre_connexions(std::size_t n, std::chrono::milliseconds delai = 2s) const {
    std::unique_lock lock(mutex_);
    fin_connexion_.wait_for(lock, delai, [&] { return connexions_.size() >= n; });
    return connexions_;
  }

 private:
  void _boucle() {
    while (!arret_) {
      pollfd p{};
      p.fd = socket_;
      p.events = POLLIN;
      if (_tcp::attendre(&p, 1, 10) <= 0) continue;
      _tcp::Socket client = ::accept(socket_, nullptr, nullptr);
      if (client == _tcp::INVALIDE) continue;
      Action a;
      {
        std::lock_guard lock(mutex_);
        if (!file_.empty()) {
          a = std::move(file_.front());
          file_.pop_front();
        } else {
          a = defaut_;
        }
      }
      Connexion c;
      if (a.genre == Action::Genre::Couper) {
        _tcp::reinitialiser(client);
      } else if (a.genre == Action::Genre::Egoutter) {
        _egoutter(client, a, c);
      } else {
        _retenir(client, a, c);
      }
      std::lock_guard lock(mutex_);
      connexions_.push_back(std::move(c));
      fin_connexion_.notify_all();
    }
  }

  // A socket closed with bytes it has not read, or that gets bytes after it is
  // closed, is reset by the system, and a reset throws away whatever it still
  // had to send: the answer goes out only once the request's header block is
  // in (a loaded machine can take longer than the silence to send it), and the
  // connection is drained until the client closes before it is closed here.
  // The drain never blocks: Wine can leave a recv on a connection the client
  // has reset waiting for ever.
  void _retenir(_tcp::Socket client, const Action& a, Connexion& c) {
    const auto debut = std::chrono::steady_clock::now();
    const auto ecoule = [&] { return std::chrono::steady_clock::now() - debut; };
    const auto requete_lue = [&] { return c.recu.find("\r\n\r\n") != std::string::npos; };
    while (!arret_ &&
           (ecoule() < a.duree || (!a.reponse.empty() && !requete_lue() && ecoule() < ATTENTE_REQUETE))) {
      if (!_lire(client, c.recu)) {
        c.client_parti = true;
        break;
      }
    }
    c.tenue = std::chrono::duration_cast<std::chrono::milliseconds>(ecoule());
    if (!c.client_parti && !a.reponse.empty()) {
      _tcp::envoyer_tout(client, a.reponse);
      _tcp::finir_envoi(client);
      _tcp::sans_blocage(client);
      const auto fin = std::chrono::steady_clock::now() + ATTENTE_REQUETE;
      std::string reste;
      while (!arret_ && std::chrono::steady_clock::now() < fin && _lire(client, reste)) {
      }
    }
    _tcp::fermer(client);
  }

  void _egoutter(_tcp::Socket client, const Action& a, Connexion& c) {
    const auto debut = std::chrono::steady_clock::now();
    while (!arret_ && c.recu.find("\r\n\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() - debut < ATTENTE_REQUETE) {
      if (!_lire(client, c.recu)) break;
    }
    for (std::size_t i = 0; i < a.reponse.size() && !arret_ && !c.client_parti; ++i) {
      _tcp::envoyer_tout(client, std::string_view(a.reponse).substr(i, 1));
      const auto suivant = std::chrono::steady_clock::now() + a.duree;
      while (!arret_ && std::chrono::steady_clock::now() < suivant) {
        if (!_lire(client, c.recu)) {
          c.client_parti = true;
          break;
        }
      }
    }
    c.tenue = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut);
    _tcp::fermer(client);
  }

  // Waits a little for bytes and appends them; false once the client closed
  // or the connection failed (a hang-up or an error with nothing to read).
  static bool _lire(_tcp::Socket client, std::string& recu) {
    pollfd p{};
    p.fd = client;
    p.events = POLLIN;
    if (_tcp::attendre(&p, 1, 2) <= 0) return true;
    if ((p.revents & POLLIN) == 0) return false;
    char tampon[4096];
    const auto n = ::recv(client, tampon, static_cast<int>(sizeof tampon), 0);
    if (n > 0) {
      recu.append(tampon, static_cast<std::size_t>(n));
      return true;
    }
    return n < 0 && _tcp::bloquerait();
  }

  static constexpr std::chrono::milliseconds ATTENTE_REQUETE{5000};

  int port_ = 0;
  _tcp::Socket socket_;
  std::thread fil_;
  std::atomic<bool> arret_{false};
  mutable std::mutex mutex_;
  std::deque<Action> file_;
  mutable std::condition_variable fin_connexion_;
  Action defaut_ = Action::retenir(5s);
  std::vector<Connexion> connexions_;
};

// A listener whose accept queue is full: new connections get no answer at
// all, so a client's connection time-out fires. Linux drops the handshake of
// a full queue; one held connection fills a queue of length zero.
class PortSature {
 public:
  PortSature() : ecoute_(_tcp::lier(port_)) {
    if (::listen(ecoute_, 0) != 0) {
      _tcp::fermer(ecoute_);
      throw std::runtime_error("listen() impossible");
    }
    for (auto& s : remplissage_) {
      s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a = _tcp::boucle_locale(port_);
      ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
  }
  ~PortSature() {
    for (auto s : remplissage_) _tcp::fermer(s);
    _tcp::fermer(ecoute_);
  }
  PortSature(const PortSature&) = delete;
  PortSature& operator=(const PortSature&) = delete;
  std::string adresse(std::string_view chemin = "/") const { return _tcp::adresse(port_, chemin); }

 private:
  int port_ = 0;
  _tcp::Socket ecoute_;
  _tcp::Socket remplissage_[1]{};
};

}  // namespace nerio::peers
