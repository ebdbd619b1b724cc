#pragma once
// One HTTP exchange over libcurl: GET or POST, a connection time-out and a
// limit on silence while waiting for data, and the outcome as a value.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace nerio::net {

struct Requete {
  std::string methode = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> entetes;
  std::string corps;
  std::chrono::milliseconds delai_connexion{12000};  // connection time-out
  std::chrono::milliseconds delai_donnees{12000};    // longest silence while waiting for data; <= 0: none
};

// Statut: the server answered (any status); DelaiDepasse: no connection in
// time or too long without data; Echec: anything else (refused, name, TLS...).
enum class Issue { Statut, DelaiDepasse, Echec };

struct Reponse {
  Issue issue = Issue::Echec;
  long statut = 0;  // HTTP status when issue == Statut
  std::string corps;
  std::vector<std::pair<std::string, std::string>> entetes;  // names lower-cased
  std::string erreur;                                        // failure text otherwise
};

// Blocks for the whole exchange. Thread-safe, never throws. TLS peers are
// always verified and redirects are never followed (a 3xx comes back as is).
Reponse envoyer(const Requete& requete);

// "Neria/<version>", sent with every request.
std::string user_agent();

}  // namespace nerio::net
