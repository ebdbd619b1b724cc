#include "auth/google_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "auth/json_borne.h"
#include "core/json_file.h"
#include "core/plafonds.h"
#include "net/http.h"
#include "net/url.h"
#include "platform/environment.h"

namespace nerio::auth {

namespace {

using ordered_json = nlohmann::ordered_json;

std::string texte_champ(const ordered_json& objet, const char* nom) {
  const auto it = objet.find(nom);
  if (it == objet.end() || !it->is_string() || it->get<std::string>().empty())
    throw ErreurConnexion(std::string("fichier client : champ ") + nom + " manquant");
  return it->get<std::string>();
}

// The error code and description of an OAuth error body, when there is one.
std::string erreur_oauth(const std::string& corps) {
  const auto j = lire_json(corps);
  if (!j || !j->is_object()) return {};
  std::string out;
  if (const auto e = j->find("error"); e != j->end() && e->is_string()) out = e->get<std::string>();
  if (const auto d = j->find("error_description"); d != j->end() && d->is_string())
    out += (out.empty() ? "" : " : ") + d->get<std::string>();
  return out;
}

// Google's tokens last an hour; a lifetime the server gives outside a day's
// range is brought into it before any arithmetic, so no value can overflow.
constexpr long long DUREE_JETON_MAX = 24LL * 3600;

std::string expiration(long long secondes) {
  using namespace std::chrono;
  const auto t = floor<seconds>(system_clock::now()) + seconds(std::clamp(secondes, 0LL, DUREE_JETON_MAX));
  const auto jour = floor<days>(t);
  const year_month_day date{jour};
  const hh_mm_ss heure{t - jour};
  char texte[40];
  std::snprintf(texte, sizeof texte, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(heure.hours().count()), static_cast<int>(heure.minutes().count()),
                static_cast<int>(heure.seconds().count()));
  return texte;
}

struct Origine {
  std::string schema, hote;
};

// Scheme and authority of an absolute address, lower-cased.
std::optional<Origine> origine(const std::string& url) {
  const auto sep = url.find("://");
  if (sep == std::string::npos) return std::nullopt;
  const auto fin = url.find_first_of("/?#", sep + 3);
  Origine o{url.substr(0, sep),
            url.substr(sep + 3, fin == std::string::npos ? std::string::npos : fin - sep - 3)};
  for (auto* s : {&o.schema, &o.hote})
    for (char& c : *s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return o;
}

std::string resoudre(const std::string& base, const std::string& lieu) {
  if (lieu.find("://") != std::string::npos) return lieu;
  const auto o = origine(base);
  if (!o) return lieu;
  if (lieu.rfind("//", 0) == 0) return o->schema + ":" + lieu;
  if (!lieu.empty() && lieu[0] == '/') return o->schema + "://" + o->hote + lieu;
  const auto q = base.find_first_of("?#", o->schema.size() + 3);
  const std::string chemin = base.substr(0, q);
  const auto barre = chemin.rfind('/');
  return chemin.substr(0, barre + 1) + lieu;
}

std::string entete(const net::Reponse& r, const char* nom) {
  for (const auto& [n, v] : r.entetes)
    if (n == nom) return v;
  return {};
}

}  // namespace

ClientGoogle lire_client_google(const std::filesystem::path& fichier) {
  const auto texte = lire_fichier(fichier, PLAFOND_CLIENT_GOOGLE);
  if (!texte) throw ErreurConnexion("fichier client illisible");
  const auto j = lire_json(*texte);
  if (!j || !j->is_object()) throw ErreurConnexion("fichier client : pas un objet JSON");
  const auto installe = j->find("installed");
  if (installe == j->end() || !installe->is_object())
    throw ErreurConnexion("fichier client : objet installed manquant");
  ClientGoogle c;
  c.client_id = texte_champ(*installe, "client_id");
  c.client_secret = texte_champ(*installe, "client_secret");
  c.auth_uri = texte_champ(*installe, "auth_uri");
  c.token_uri = texte_champ(*installe, "token_uri");
  return c;
}

std::string adresse_autorisation(const ClientGoogle& client, const std::string& retour,
                                 const std::string& etat, const std::string& defi) {
  std::string portees;
  for (const char* p : GOOGLE_SCOPES) portees += (portees.empty() ? "" : " ") + std::string(p);
  const std::string requete = net::requete_url({
      {"response_type", "code"},
      {"client_id", client.client_id},
      {"redirect_uri", retour},
      {"scope", portees},
      {"state", etat},
      {"code_challenge", defi},
      {"code_challenge_method", "S256"},
      {"access_type", "offline"},
  });
  return client.auth_uri + (client.auth_uri.find('?') == std::string::npos ? "?" : "&") + requete;
}

ordered_json echanger_code(const ClientGoogle& client, const std::string& code, const std::string& retour,
                           const std::string& verificateur, std::chrono::milliseconds delai_total) {
  net::Requete req;
  req.delai_total = delai_total;
  req.methode = "POST";
  req.url = client.token_uri;
  req.entetes = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
  req.corps = net::requete_url({
      {"grant_type", "authorization_code"},
      {"code", code},
      {"redirect_uri", retour},
      {"client_id", client.client_id},
      {"client_secret", client.client_secret},
      {"code_verifier", verificateur},
  });
  const net::Reponse r = net::envoyer(req);
  if (r.issue != net::Issue::Statut) throw ErreurConnexion("échange du code : " + r.erreur);
  if (r.statut != 200) {
    const std::string oauth = erreur_oauth(r.corps);
    throw ErreurConnexion("échange du code refusé (" + std::to_string(r.statut) + ")" +
                          (oauth.empty() ? "" : " : " + oauth));
  }
  return credential_depuis_reponse(client, r.corps);
}

ordered_json credential_depuis_reponse(const ClientGoogle& client, const std::string& corps) {
  const auto j = lire_json(corps);
  if (!j || !j->is_object()) throw ErreurConnexion("échange du code : réponse qui n'est pas un objet JSON");
  const auto acces = j->find("access_token");
  if (acces == j->end() || !acces->is_string() || acces->get<std::string>().empty())
    throw ErreurConnexion("échange du code : access_token manquant");

  ordered_json credential;
  credential["token"] = *acces;
  for (const char* champ : {"refresh_token", "id_token", "token_type"}) {
    if (const auto it = j->find(champ); it != j->end() && it->is_string()) credential[champ] = *it;
  }
  credential["token_uri"] = client.token_uri;
  credential["client_id"] = client.client_id;
  credential["scopes"] = ordered_json::array();
  for (const char* p : GOOGLE_SCOPES) credential["scopes"].push_back(p);
  if (const auto it = j->find("expires_in"); it != j->end() && it->is_number_integer())
    credential["expiry"] = expiration(it->get<long long>());
  return credential;
}

std::string adresse_userinfo() {
  const auto env = platform::lire_env("NERIA_USERINFO_URL");
  return env && !env->empty() ? *env : std::string(USERINFO_GOOGLE);
}

void verifier_userinfo(const std::string& url, const std::string& jeton_acces,
                       std::chrono::milliseconds silence_max, std::chrono::milliseconds delai_total) {
  constexpr int REDIRECTIONS_MAX = 5;
  const auto depart = origine(url);
  std::string adresse = url;
  // One deadline for the whole check, redirects included.
  const auto fin = std::chrono::steady_clock::now() + delai_total;
  for (int saut = 0;; ++saut) {
    net::Requete req;
    req.delai_total = std::max(
        std::chrono::milliseconds(1),
        std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now()));
    req.url = adresse;
    req.delai_connexion = silence_max;
    req.delai_donnees = silence_max;
    req.entetes = {{"Accept", "application/json"}};
    const auto ici = origine(adresse);
    // The token goes only where it was meant to go.
    if (ici && depart && ici->schema == depart->schema && ici->hote == depart->hote)
      req.entetes.emplace_back("Authorization", "Bearer " + jeton_acces);
    const net::Reponse r = net::envoyer(req);
    if (r.issue == net::Issue::DelaiDepasse) throw ErreurConnexion("userinfo : délai dépassé");
    if (r.issue != net::Issue::Statut) throw ErreurConnexion("userinfo : " + r.erreur);
    if (r.statut >= 300 && r.statut < 400 && !entete(r, "location").empty()) {
      if (saut >= REDIRECTIONS_MAX) throw ErreurConnexion("userinfo : trop de redirections");
      const std::string suivante = resoudre(adresse, entete(r, "location"));
      const auto o = origine(suivante);
      if (!o || (o->schema != "https" && o->schema != "http") ||
          (ici && ici->schema == "https" && o->schema != "https"))
        throw ErreurConnexion("userinfo : redirection refusée");
      adresse = suivante;
      continue;
    }
    if (r.statut >= 400 && r.statut <= 599)
      throw ErreurConnexion("userinfo : statut " + std::to_string(r.statut));
    const auto j = lire_json(r.corps);
    if (!j || !j->is_object()) throw ErreurConnexion("userinfo : réponse qui n'est pas un objet JSON");
    return;
  }
}

}  // namespace nerio::auth
