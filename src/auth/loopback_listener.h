#pragma once
// The sign-in's loopback listener: a small HTTP server on 127.0.0.1, on a port
// the system chooses, that waits for the one redirect of the browser to "/",
// answers it with a short French page and stops. Nothing it receives is ever
// shown back or run.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "auth/erreur.h"

namespace nerio::auth {

class ServeurRetour;

inline constexpr std::chrono::milliseconds DELAI_NAVIGATEUR = std::chrono::minutes(5);
// How long one connection may take to send its request and read the page: a
// browser sends its redirect at once, a connection that trickles is cut.
inline constexpr std::chrono::milliseconds DELAI_CONNEXION = std::chrono::seconds(5);
// Connections held at once; a new one past it replaces the oldest, so that
// slow connections can neither fill the listener nor keep the redirect out.
inline constexpr std::size_t CONNEXIONS_MAX = 16;
// The error of a wait that ran out of time.
inline constexpr const char* ATTENTE_DEPASSEE = "aucune réponse du navigateur dans le délai";

struct RetourNavigateur {
  std::string code;    // the authorization code, when all went well
  std::string erreur;  // otherwise: the OAuth error code ("access_denied"...) or what was wrong
};

class EcouteurBoucle {
 public:
  // Listens at once. `etat` is the state the redirect must carry back.
  // Throws ErreurConnexion (Genre::Composant without the HTTP server
  // component, Genre::Autre when no port can be bound).
  // A sign-in left unanswered ends after `delai`: its listener does not stay
  // open for ever.
  explicit EcouteurBoucle(std::string etat, std::chrono::milliseconds delai = DELAI_NAVIGATEUR,
                          std::chrono::milliseconds delai_connexion = DELAI_CONNEXION);
  ~EcouteurBoucle();
  EcouteurBoucle(const EcouteurBoucle&) = delete;
  EcouteurBoucle& operator=(const EcouteurBoucle&) = delete;

  int port() const;
  std::string adresse_retour() const;  // "http://127.0.0.1:<port>/"

  // Blocks until the redirect has come and been answered, the wait is
  // cancelled, or the delay has passed (the error is then ATTENTE_DEPASSEE). A request whose state is missing or different is
  // answered with status 400 and a short page, and the wait goes on.
  RetourNavigateur attendre();
  // Ends the wait (from any thread) with `pourquoi` as the error; nothing once
  // the redirect has come.
  void annuler(const std::string& pourquoi);

 private:
  std::unique_ptr<ServeurRetour> serveur_;
  std::chrono::milliseconds delai_;
};

}  // namespace nerio::auth
