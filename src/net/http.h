#pragma once
// One HTTP exchange over libcurl: GET or POST, a connection time-out and a
// limit on silence while waiting for data, and the outcome as a value.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nerio::net {

inline constexpr std::size_t CORPS_MAX_PAR_DEFAUT = std::size_t{4} << 20;

struct Requete {
  std::string methode = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> entetes;
  std::string corps;
  std::chrono::milliseconds delai_connexion{12000};  // connection time-out
  std::chrono::milliseconds delai_donnees{12000};    // longest silence while waiting for data; <= 0: none
  // Longest the whole exchange may take, connection included; <= 0: none.
  // Reported as a silence is (DelaiDepasse).
  std::chrono::milliseconds delai_total{0};
  // Most body bytes the exchange may receive, however they are used: past it
  // the transfer stops at once. Each client sets its own; the default only
  // keeps a client that forgets bounded.
  std::size_t corps_max = CORPS_MAX_PAR_DEFAUT;
  // For answers read while they arrive: called on the calling thread with each
  // piece of the body once it is in `corps` (the status is known by then).
  // Returning false ends the transfer at once, as an Echec.
  std::function<bool(long statut, std::string_view morceau)> sur_morceau;
  // False: the body goes to sur_morceau only, never into Reponse::corps (a
  // download written to a file as it comes).
  bool garder_corps = true;
  // Redirects followed, to HTTPS addresses only (a model hub sends its files
  // from a content server); 0: a 3xx comes back as is.
  int redirections_max = 0;
};

// Response headers kept in all, whatever the request: real services send a
// few kilobytes.
inline constexpr std::size_t ENTETES_MAX = std::size_t{256} << 10;

// Statut: the server answered (any status); DelaiDepasse: no connection in
// time, too long without data or past the total deadline; TropVolumineux: the body (announced or
// received) or the headers went past their bound; Echec: anything else
// (refused, name, TLS...).
enum class Issue { Statut, DelaiDepasse, TropVolumineux, Echec };

struct Reponse {
  Issue issue = Issue::Echec;
  long statut = 0;                                           // HTTP status when issue == Statut
  std::string corps;                                         // never more than the request's corps_max bytes
  std::vector<std::pair<std::string, std::string>> entetes;  // names lower-cased
  std::string erreur;                                        // failure text otherwise
  bool total_depasse = false;  // DelaiDepasse through the total deadline, not a silence
};

// Blocks for the whole exchange. Thread-safe, never throws. TLS peers are
// always verified and redirects are followed only as the request allows.
Reponse envoyer(const Requete& requete);

// "Neria/<version>", sent with every request.
std::string user_agent();

}  // namespace nerio::net
