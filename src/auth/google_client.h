#pragma once
// The calls of the sign-in to Google's OAuth 2.0 and OpenID Connect services:
// the client file, the consent page's address, the code exchange and the
// userinfo check. Every failure throws ErreurConnexion.
#include <array>
#include <chrono>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include "net/delais.h"

#include "auth/erreur.h"

namespace nerio::auth {

inline constexpr std::array<const char*, 3> GOOGLE_SCOPES = {
    "openid",
    "https://www.googleapis.com/auth/userinfo.email",
    "https://www.googleapis.com/auth/userinfo.profile",
};

inline constexpr const char* USERINFO_GOOGLE = "https://openidconnect.googleapis.com/v1/userinfo";

// The "installed" object of a client-secrets file.
struct ClientGoogle {
  std::string client_id;
  std::string client_secret;
  std::string auth_uri;
  std::string token_uri;
};

ClientGoogle lire_client_google(const std::filesystem::path& fichier);

// The consent page: code flow, the scopes in order, S256 challenge, state.
std::string adresse_autorisation(const ClientGoogle& client, const std::string& retour,
                                 const std::string& etat, const std::string& defi);

// Trades the code for the credential, proving the verifier. Returns the
// credential in the form it is stored: token, refresh_token, id_token,
// token_uri, client_id, scopes, expiry (UTC, ISO 8601).
nlohmann::ordered_json echanger_code(const ClientGoogle& client, const std::string& code,
                                     const std::string& retour, const std::string& verificateur,
                                     std::chrono::milliseconds delai_total = net::DELAI_TOTAL_JETON);

// The credential from the token endpoint's answer (status 200); throws
// ErreurConnexion when the body is not an object with an access_token.
nlohmann::ordered_json credential_depuis_reponse(const ClientGoogle& client, const std::string& corps);

// NERIA_USERINFO_URL when set, else Google's.
std::string adresse_userinfo();

// GET with the bearer token: a status from 400 to 599 fails, redirects are
// followed (the token only to the same origin), the body must be a JSON object.
void verifier_userinfo(const std::string& url, const std::string& jeton_acces,
                       std::chrono::milliseconds silence_max = std::chrono::seconds(15),
                       std::chrono::milliseconds delai_total = net::DELAI_TOTAL_USERINFO);

}  // namespace nerio::auth
