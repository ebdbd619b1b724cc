#pragma once
// The Google sign-in of an installed application, from the client file to a
// stored and checked credential: authorization code with PKCE (S256) and a
// state, received on a loopback listener of 127.0.0.1, exchanged at the
// client's token endpoint, stored, then checked once against userinfo.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "auth/erreur.h"
#include "auth/loopback_listener.h"
#include "net/delais.h"

namespace nerio::auth {

inline constexpr const char* GOOGLE_CLIENT_FILE = "google_oauth_client.json";
inline constexpr const char* GOOGLE_TOKEN_FILE = "google_token.json";

// The three messages the user may see, chosen by message_echec.
inline constexpr const char* MESSAGE_COMPOSANT = "Le composant Google doit encore être installé sur ce PC.";
inline constexpr const char* MESSAGE_REFUS = "Ce compte doit être ajouté aux utilisateurs de test Google.";
inline constexpr const char* MESSAGE_DELAI =
    "Connexion abandonnée : aucune réponse de Google dans le navigateur en 5 minutes. Réessaie quand tu veux.";
inline constexpr const char* MESSAGE_GENERAL =
    "La connexion n'a pas abouti. Ferme la page Google puis réessaie.";

struct OptionsConnexion {
  std::filesystem::path fichier_client;
  std::filesystem::path fichier_jeton;
  // Opens the consent page; false when no browser could be started.
  std::function<bool(const std::string&)> ouvrir_navigateur;
  std::string url_userinfo;  // empty: adresse_userinfo()
  std::chrono::milliseconds silence_userinfo{15000};
  std::chrono::milliseconds delai_total_jeton = net::DELAI_TOTAL_JETON;
  std::chrono::milliseconds delai_total_userinfo = net::DELAI_TOTAL_USERINFO;
  std::chrono::milliseconds delai_navigateur = DELAI_NAVIGATEUR;  // the whole wait for the redirect
};

struct IssueConnexion {
  bool reussie = false;
  bool jeton_ecrit = false;  // the credential reached the file (signed in, whatever followed)
  std::string message;       // one of the three messages, on failure
  std::string detail;        // what went wrong, for the console
  bool remplacee = false;    // a newer flow ended this one before its redirect came
};

// Runs one whole flow on the calling thread; waits for the browser until the
// redirect comes, another flow starts (which ends this one, `remplacee`, and
// closes its listener) or `delai_navigateur` has passed. Never throws.
IssueConnexion connecter_google(const OptionsConnexion& options);

// First match wins: a missing component, then "access_denied" anywhere in the
// error's text (any case), then a wait that ran out of time, then the general
// message.
std::string message_echec(const ErreurConnexion& erreur);

}  // namespace nerio::auth
