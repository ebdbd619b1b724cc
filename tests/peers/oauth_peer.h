#pragma once
// A local stand-in on 127.0.0.1 for Google's OAuth 2.0 provider, and a test
// browser that follows the consent page's address by itself.
//
//   OAuthPeer peer;                         // GET /auth, POST /token, GET /v1/userinfo
//   peer.ecrire_client(prive / "google_oauth_client.json");
//   peer.consentement(Consentement::refus());
//   NavigateurTest nav;                     // nav.ouvrir(url) as the browser opener
//   setenv NERIA_USERINFO_URL = peer.userinfo()
//
// The authorization endpoint redirects to the loopback address with a code
// and the state; the token endpoint gives a credential only for a code it
// issued, to the same client and redirect address, with the verifier whose
// S256 challenge came with the code (computed here independently of the
// program); userinfo answers only the access tokens it issued.
#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "peers/chat_peer.h"

#ifdef NERIA_PEERS_OPENSSL
#include <openssl/sha.h>
#else
#include "auth/sha256.h"
#endif

namespace nerio::peers {

namespace _oauth {

inline std::string sha256(const std::string& s) {
#ifdef NERIA_PEERS_OPENSSL
  unsigned char d[SHA256_DIGEST_LENGTH];
  ::SHA256(reinterpret_cast<const unsigned char*>(s.data()), s.size(), d);
  return std::string(reinterpret_cast<const char*>(d), sizeof d);
#else
  return nerio::auth::sha256(s);
#endif
}

inline std::string base64url(const std::string& octets) {
  static constexpr char A[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (const unsigned char c : octets) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(A[(acc >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(A[(acc << (6 - bits)) & 63]);
  return out;
}

inline bool verificateur_valide(const std::string& v) {
  if (v.size() < 43 || v.size() > 128) return false;
  for (const char c : v) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~';
    if (!ok) return false;
  }
  return true;
}

inline std::string jeton_aleatoire(const char* prefixe) {
  static std::mutex m;
  static std::mt19937_64 gen{std::random_device{}()};
  std::lock_guard lock(m);
  return prefixe + std::to_string(gen());
}

// "http://127.0.0.1:4242/x?y" -> {"http://127.0.0.1:4242", "/x?y"}.
inline std::pair<std::string, std::string> couper_url(const std::string& url) {
  const auto debut = url.find("://");
  const auto chemin = url.find('/', debut == std::string::npos ? 0 : debut + 3);
  if (chemin == std::string::npos) return {url, "/"};
  return {url.substr(0, chemin), url.substr(chemin)};
}

}  // namespace _oauth

// What the consent page does with the next authorization request.
struct Consentement {
  enum class Genre { Accord, Refus, EtatFaux, EtatAbsent, CodeDUnAutre };
  Genre genre = Genre::Accord;
  static Consentement accord() { return {Genre::Accord}; }
  static Consentement refus() { return {Genre::Refus}; }             // error=access_denied
  static Consentement etat_faux() { return {Genre::EtatFaux}; }      // state of another request
  static Consentement etat_absent() { return {Genre::EtatAbsent}; }  // no state at all
  // A code issued for another challenge (a code injected by someone else):
  // the program's verifier does not match it.
  static Consentement code_d_un_autre() { return {Genre::CodeDUnAutre}; }
};

// What userinfo answers.
struct ReponseUserinfo {
  enum class Genre { Profil, Statut, PasObjet, Redirection };
  Genre genre = Genre::Profil;
  int statut = 200;
  static ReponseUserinfo profil() { return {Genre::Profil, 200}; }
  static ReponseUserinfo statut_http(int s) { return {Genre::Statut, s}; }
  static ReponseUserinfo pas_objet() { return {Genre::PasObjet, 200}; }       // a JSON array
  static ReponseUserinfo redirection() { return {Genre::Redirection, 302}; }  // to /v1/userinfo/moi
};

class OAuthPeer {
 public:
  inline static const std::string CLIENT_ID = "neria-test.apps.googleusercontent.com";
  inline static const std::string CLIENT_SECRET = "secret-de-test";

  struct Autorisation {  // one request the consent page received
    std::map<std::string, std::string> params;
  };
  struct Echange {  // one request the token endpoint received
    std::map<std::string, std::string> params;
    int statut = 0;
  };

  OAuthPeer() {
    auto& s = local_.serveur;
    s.Get("/auth", [this](const httplib::Request& q, httplib::Response& r) { _autoriser(q, r); });
    s.Post("/token", [this](const httplib::Request& q, httplib::Response& r) { _echanger(q, r); });
    s.Get("/v1/userinfo", [this](const httplib::Request& q, httplib::Response& r) { _userinfo(q, r, true); });
    s.Get("/v1/userinfo/moi",
          [this](const httplib::Request& q, httplib::Response& r) { _userinfo(q, r, false); });
    local_.demarrer("OAuthPeer");
  }
  OAuthPeer(const OAuthPeer&) = delete;
  OAuthPeer& operator=(const OAuthPeer&) = delete;

  std::string base() const { return _tcp::adresse(local_.port(), ""); }
  std::string userinfo() const { return base() + "/v1/userinfo"; }

  // A client-secrets file of an installed application pointing here.
  void ecrire_client(const std::filesystem::path& fichier) const {
    nlohmann::ordered_json installe;
    installe["client_id"] = CLIENT_ID;
    installe["project_id"] = "neria-test";
    installe["auth_uri"] = base() + "/auth";
    installe["token_uri"] = base() + "/token";
    installe["client_secret"] = CLIENT_SECRET;
    installe["redirect_uris"] = nlohmann::ordered_json::array({"http://localhost"});
    nlohmann::ordered_json j;
    j["installed"] = installe;
    std::filesystem::create_directories(fichier.parent_path());
    std::ofstream(fichier, std::ios::binary) << j.dump(2);
  }

  void consentement(Consentement c) {
    std::lock_guard lock(m_);
    consentement_ = c;
  }
  void reponse_userinfo(ReponseUserinfo r) {
    std::lock_guard lock(m_);
    userinfo_ = r;
  }

  std::vector<Autorisation> autorisations() const {
    std::lock_guard lock(m_);
    return autorisations_;
  }
  std::vector<Echange> echanges() const {
    std::lock_guard lock(m_);
    return echanges_;
  }
  // The access tokens issued, in order.
  std::vector<std::string> jetons_emis() const {
    std::lock_guard lock(m_);
    return jetons_;
  }
  std::vector<std::string> autorisations_userinfo() const {
    std::lock_guard lock(m_);
    return entetes_userinfo_;
  }

 private:
  struct CodeEmis {
    std::string defi, client_id, retour;
    bool utilise = false;
  };

  static std::map<std::string, std::string> params(const httplib::Params& p) {
    std::map<std::string, std::string> out;
    for (const auto& [n, v] : p) out.emplace(n, v);
    return out;
  }

  void _autoriser(const httplib::Request& q, httplib::Response& r) {
    std::lock_guard lock(m_);
    const auto p = params(q.params);
    autorisations_.push_back({p});
    const auto val = [&](const char* n) {
      const auto it = p.find(n);
      return it == p.end() ? std::string() : it->second;
    };
    const std::string retour = val("redirect_uri");
    if (val("response_type") != "code" || val("client_id") != CLIENT_ID ||
        val("code_challenge_method") != "S256" || val("code_challenge").empty() ||
        retour.rfind("http://127.0.0.1:", 0) != 0) {
      r.status = 400;
      r.set_content("requête d'autorisation invalide", "text/plain");
      return;
    }
    const std::string code = _oauth::jeton_aleatoire("4/code-");
    CodeEmis emis{val("code_challenge"), CLIENT_ID, retour};
    if (consentement_.genre == Consentement::Genre::CodeDUnAutre)
      emis.defi =
          _oauth::base64url(_oauth::sha256("le vérificateur de quelqu'un d'autre, 43 caractères ou plus"));
    codes_[code] = emis;
    std::string requete;
    switch (consentement_.genre) {
      case Consentement::Genre::Refus:
        requete = "error=access_denied&state=" + httplib::detail::encode_query_param(val("state"));
        break;
      case Consentement::Genre::EtatFaux:
        requete = "code=" + code + "&state=un-autre-etat";
        break;
      case Consentement::Genre::EtatAbsent:
        requete = "code=" + code;
        break;
      default:
        requete = "code=" + httplib::detail::encode_query_param(code) +
                  "&state=" + httplib::detail::encode_query_param(val("state"));
    }
    r.status = 302;
    r.set_header("Location", retour + (retour.find('?') == std::string::npos ? "?" : "&") + requete);
  }

  void _echanger(const httplib::Request& q, httplib::Response& r) {
    std::lock_guard lock(m_);
    const auto p = params(q.params);
    const auto val = [&](const char* n) {
      const auto it = p.find(n);
      return it == p.end() ? std::string() : it->second;
    };
    const auto refuser = [&](const char* erreur) {
      r.status = 400;
      r.set_content(nlohmann::json{{"error", erreur}}.dump(), "application/json");
      echanges_.push_back({p, 400});
    };
    const auto it = codes_.find(val("code"));
    if (val("grant_type") != "authorization_code" || it == codes_.end() || it->second.utilise)
      return refuser("invalid_grant");
    it->second.utilise = true;  // a code serves once, even when the exchange fails
    if (val("client_id") != it->second.client_id || val("client_secret") != CLIENT_SECRET)
      return refuser("invalid_client");
    if (val("redirect_uri") != it->second.retour) return refuser("invalid_grant");
    const std::string verif = val("code_verifier");
    if (!_oauth::verificateur_valide(verif) || _oauth::base64url(_oauth::sha256(verif)) != it->second.defi)
      return refuser("invalid_grant");
    const std::string acces = _oauth::jeton_aleatoire("ya29.acces-");
    jetons_.push_back(acces);
    nlohmann::ordered_json j;
    j["access_token"] = acces;
    j["expires_in"] = 3599;
    j["refresh_token"] = _oauth::jeton_aleatoire("1//rafraichir-");
    j["scope"] =
        "openid https://www.googleapis.com/auth/userinfo.email "
        "https://www.googleapis.com/auth/userinfo.profile";
    j["token_type"] = "Bearer";
    j["id_token"] = _oauth::jeton_aleatoire("eyJ.id-");
    r.status = 200;
    r.set_content(j.dump(), "application/json");
    echanges_.push_back({p, 200});
  }

  void _userinfo(const httplib::Request& q, httplib::Response& r, bool premier) {
    std::lock_guard lock(m_);
    const std::string autorisation = q.get_header_value("Authorization");
    entetes_userinfo_.push_back(autorisation);
    bool connu = false;
    for (const auto& j : jetons_) connu = connu || autorisation == "Bearer " + j;
    if (premier && userinfo_.genre == ReponseUserinfo::Genre::Redirection) {
      r.status = 302;
      r.set_header("Location", "/v1/userinfo/moi");
      return;
    }
    if (userinfo_.genre == ReponseUserinfo::Genre::Statut) {
      r.status = userinfo_.statut;
      r.set_content(R"({"error":"invalid_token"})", "application/json");
    } else if (!connu) {
      r.status = 401;
      r.set_content(R"({"error":"invalid_token"})", "application/json");
    } else if (userinfo_.genre == ReponseUserinfo::Genre::PasObjet) {
      r.set_content(R"(["sub","email"])", "application/json");
    } else {
      r.set_content(R"({"sub":"1234567890","email":"lea@example.com","email_verified":true,"name":"Léa"})",
                    "application/json");
    }
  }

  mutable std::mutex m_;
  Consentement consentement_;
  ReponseUserinfo userinfo_;
  std::map<std::string, CodeEmis> codes_;
  std::vector<Autorisation> autorisations_;
  std::vector<Echange> echanges_;
  std::vector<std::string> jetons_;
  std::vector<std::string> entetes_userinfo_;
  ServeurHttpLocal local_;  // last: stopped before the members above go away
};

// The browser of the tests: given the consent page's address, it follows it
// and the provider's redirect to the loopback listener, on a thread of its own
// as a real browser would. retenir() holds the next pages until liberer().
class NavigateurTest {
 public:
  struct Visite {
    std::string adresse;      // the consent page's address
    std::string retour;       // where the provider sent the browser
    int statut_boucle = 0;    // the listener's status (0: not reached)
    std::string page_boucle;  // the listener's page
  };

  // Usable as the opener: std::function<bool(const std::string&)>.
  static std::function<bool(const std::string&)> ouvreur(const std::shared_ptr<NavigateurTest>& nav) {
    return [nav](const std::string& url) { return nav->ouvrir(url); };
  }

  ~NavigateurTest() {
    liberer();
    for (auto& f : fils_) f.join();
  }

  bool ouvrir(const std::string& url) {
    std::lock_guard lock(m_);
    const std::size_t i = visites_.size();
    visites_.push_back({url, {}, 0, {}});
    fils_.emplace_back([this, url, i] { _suivre(url, i); });
    return true;
  }

  void retenir() {
    std::lock_guard lock(m_);
    retenu_ = true;
  }
  void liberer() {
    {
      std::lock_guard lock(m_);
      retenu_ = false;
    }
    cv_.notify_all();
  }
  // Called, when set, with the listener's port before the browser reaches it.
  void avant_retour(std::function<void(int port)> f) {
    std::lock_guard lock(m_);
    avant_retour_ = std::move(f);
  }

  std::vector<Visite> visites() const {
    std::lock_guard lock(m_);
    return visites_;
  }
  // True once `n` visits have come back from the listener (or failed to).
  bool termines(std::size_t n) const {
    std::lock_guard lock(m_);
    return termines_ >= n;
  }

 private:
  void _suivre(const std::string& url, std::size_t i) {
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [this] { return !retenu_; });
    }
    const auto [hote, chemin] = _oauth::couper_url(url);
    httplib::Client fournisseur(hote);
    const auto r = fournisseur.Get(chemin);
    std::string retour = r ? r->get_header_value("Location") : std::string();
    std::function<void(int)> avant;
    {
      std::lock_guard lock(m_);
      visites_[i].retour = retour;
      avant = avant_retour_;
    }
    if (!retour.empty()) {
      const auto [hote_b, chemin_b] = _oauth::couper_url(retour);
      if (avant) avant(std::stoi(hote_b.substr(hote_b.rfind(':') + 1)));
      httplib::Client boucle(hote_b);
      const auto rb = boucle.Get(chemin_b);
      std::lock_guard lock(m_);
      if (rb) {
        visites_[i].statut_boucle = rb->status;
        visites_[i].page_boucle = rb->body;
      }
    }
    std::lock_guard lock(m_);
    ++termines_;
  }

  mutable std::mutex m_;
  std::condition_variable cv_;
  bool retenu_ = false;
  std::function<void(int)> avant_retour_;
  std::vector<Visite> visites_;
  std::size_t termines_ = 0;
  std::vector<std::thread> fils_;
};

}  // namespace nerio::peers
