#include "auth/loopback_server.h"

#ifdef NERIA_AVEC_HTTPLIB
#include <httplib.h>

#include <atomic>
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

class ServeurHttplib : public ServeurRetour {
 public:
  explicit ServeurHttplib(std::string etat) : etat_attendu(std::move(etat)) {
    // One request per connection: the browser sends one redirect, and a
    // connection kept open would only delay the stop. The library's several
    // workers keep a browser's idle preconnections from holding up the redirect.
    serveur.set_keep_alive_max_count(1);
    serveur.set_keep_alive_timeout(2);
    serveur.Get("/", [this](const httplib::Request& req, httplib::Response& res) { traiter(req, res); });
    serveur.set_logger([this](const httplib::Request& req, const httplib::Response&) { journaliser(req); });
    port_ = serveur.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw ErreurConnexion("écoute locale impossible : aucun port libre sur 127.0.0.1");
    fil = std::thread([this] {
      serveur.listen_after_bind();
      termine = true;
    });
  }

  ~ServeurHttplib() override {
    // stop() only works once the accept loop runs.
    while (!serveur.is_running() && !termine) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!termine) serveur.stop();
    fil.join();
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
  bool etat_juste(const httplib::Request& req) const {
    return req.get_param_value_count("state") == 1 && egaux(req.get_param_value("state"), etat_attendu);
  }

  RetourNavigateur lire(const httplib::Request& req) const {
    RetourNavigateur r;
    if (req.has_param("error")) {
      r.erreur = req.get_param_value("error");
      if (r.erreur.empty()) r.erreur = "erreur sans code";
    } else if (req.get_param_value_count("code") != 1 || req.get_param_value("code").empty()) {
      r.erreur = "code absent";
    } else {
      r.code = req.get_param_value("code");
    }
    return r;
  }

  // The library logs a request once its response is written: only then may the
  // flow stop the server, or the browser would be left with an empty page.
  void journaliser(const httplib::Request& req) {
    std::lock_guard lock(m);
    if (&req != requete_retour) return;
    page_envoyee = true;
    cv.notify_all();
  }

  void traiter(const httplib::Request& req, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    if (!etat_juste(req)) {
      res.status = 400;
      res.set_content(PAGE_ETAT, "text/html; charset=utf-8");
      return;
    }
    std::lock_guard lock(m);
    if (!retour) {
      retour = lire(req);
      requete_retour = &req;
    }
    res.set_content(retour->code.empty() ? PAGE_REFUSEE : PAGE_RECUE, "text/html; charset=utf-8");
  }

  std::string etat_attendu;
  httplib::Server serveur;
  int port_ = 0;
  std::thread fil;
  std::atomic<bool> termine{false};
  std::mutex m;
  std::condition_variable cv;
  std::optional<RetourNavigateur> retour;
  // The request that carried the redirect, until its page has gone out.
  const httplib::Request* requete_retour = nullptr;
  bool page_envoyee = false;
};

}  // namespace

std::unique_ptr<ServeurRetour> ouvrir_serveur_retour(std::string etat) {
  return std::make_unique<ServeurHttplib>(std::move(etat));
}

#else  // no HTTP server component in this build

std::unique_ptr<ServeurRetour> ouvrir_serveur_retour(std::string) {
  throw ErreurConnexion(SERVEUR_ABSENT, ErreurConnexion::Genre::Composant);
}

#endif

}  // namespace nerio::auth
