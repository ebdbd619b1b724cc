// The whole sign-in against the local OAuth peer, with a test browser that
// follows the consent page by itself.
#include "auth/google_sign_in.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "auth/google_client.h"
#include "auth/token_store.h"
#include "banc_connexion.h"
#include "core/json_file.h"
#include "net/http.h"

#ifndef _WIN32
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace nerio::auth {
namespace {

using test::BancConnexion;
using ::testing::HasSubstr;
using ::testing::Not;

std::map<std::string, std::string> params_de(const std::string& url) {
  std::map<std::string, std::string> out;
  httplib::Params p;
  httplib::detail::parse_query_text(url.substr(url.find('?') + 1), p);
  for (const auto& [n, v] : p) out.emplace(n, v);
  return out;
}

// The browser keeps the listener's page on its own thread, which may still be
// reading it when the flow returns.
std::vector<peers::NavigateurTest::Visite> visites_revenues(const peers::NavigateurTest& nav, std::size_t n) {
  for (int i = 0; i < 5000 && !nav.termines(n); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return nav.visites();
}

// `forme` with "#" for any digit (the regular expressions of GoogleTest
// differ between platforms).
bool de_forme(const std::string& texte, std::string_view forme) {
  if (texte.size() != forme.size()) return false;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const bool ok = forme[i] == '#' ? (texte[i] >= '0' && texte[i] <= '9') : texte[i] == forme[i];
    if (!ok) return false;
  }
  return true;
}

TEST(ConnexionGoogle, succes_ecrit_le_credential_protege_et_le_verifie) {
  BancConnexion b;
  const IssueConnexion issue = connecter_google(b.options());
  ASSERT_TRUE(issue.reussie) << issue.detail;
  EXPECT_TRUE(issue.jeton_ecrit);
  EXPECT_TRUE(issue.message.empty());

  // The consent page was asked for the code flow, the scopes in order, S256
  // and a loopback address on 127.0.0.1.
  const auto autorisations = b.peer.autorisations();
  ASSERT_EQ(autorisations.size(), 1u);
  const auto& p = autorisations[0].params;
  EXPECT_EQ(p.at("response_type"), "code");
  EXPECT_EQ(p.at("client_id"), peers::OAuthPeer::CLIENT_ID);
  EXPECT_EQ(p.at("scope"),
            "openid https://www.googleapis.com/auth/userinfo.email "
            "https://www.googleapis.com/auth/userinfo.profile");
  EXPECT_EQ(p.at("code_challenge_method"), "S256");
  EXPECT_EQ(p.at("state").size(), 43u);
  const std::string retour = p.at("redirect_uri");
  EXPECT_TRUE(de_forme(retour, "http://127.0.0.1:#####/") || de_forme(retour, "http://127.0.0.1:####/"))
      << retour;

  // The exchange proved the verifier of that challenge.
  const auto echanges = b.peer.echanges();
  ASSERT_EQ(echanges.size(), 1u);
  EXPECT_EQ(echanges[0].statut, 200);
  EXPECT_EQ(peers::_oauth::base64url(peers::_oauth::sha256(echanges[0].params.at("code_verifier"))),
            p.at("code_challenge"));

  // The browser got the listener's French page.
  const auto visites = visites_revenues(*b.nav, 1);
  ASSERT_EQ(visites.size(), 1u);
  EXPECT_EQ(visites[0].statut_boucle, 200);
  EXPECT_THAT(visites[0].page_boucle, HasSubstr("Tu peux fermer cette page"));

  // Stored, and checked with the access token it holds.
  const auto jetons = b.peer.jetons_emis();
  ASSERT_EQ(jetons.size(), 1u);
  const auto credential = lire_jeton(b.jeton());
  ASSERT_TRUE(credential);
  const auto j = nlohmann::json::parse(*credential);
  EXPECT_EQ(j.at("token"), jetons[0]);
  EXPECT_THAT(j.at("refresh_token").get<std::string>(), HasSubstr("rafraichir"));
  EXPECT_EQ(j.at("scopes").size(), 3u);
  EXPECT_TRUE(de_forme(j.at("expiry").get<std::string>(), "####-##-##T##:##:##Z")) << j.at("expiry");
  EXPECT_EQ(b.peer.autorisations_userinfo(), std::vector<std::string>{"Bearer " + jetons[0]});

  // Never the credential in clear where a keyring runs; owner-only otherwise.
  const std::string fichier = lire_fichier(b.jeton()).value_or("");
  if (test::trousseau_de_test()) {
    EXPECT_THAT(fichier, Not(HasSubstr(jetons[0])));
    EXPECT_THAT(fichier, Not(HasSubstr("rafraichir")));
    EXPECT_THAT(fichier, HasSubstr("\"secret-service\""));
  } else {
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(b.jeton()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
  }
}

// A second flow started while the first waits ends the first, closes its
// listener, and completes on its own.
TEST(ConnexionGoogle, un_nouveau_flux_termine_le_precedent) {
  BancConnexion b;
  b.nav->retenir();
  IssueConnexion issues[2];
  std::thread premier([&] { issues[0] = connecter_google(b.options()); });
  while (b.nav->visites().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::thread second([&] { issues[1] = connecter_google(b.options()); });
  premier.join();  // ended by the second, without any browser
  EXPECT_FALSE(issues[0].reussie);
  EXPECT_TRUE(issues[0].remplacee) << issues[0].detail;
  EXPECT_FALSE(issues[0].jeton_ecrit);
  const std::string retour_premier = params_de(b.nav->visites().at(0).adresse).at("redirect_uri");
  net::Requete r;
  r.url = retour_premier + "?code=x&state=y";
  r.delai_connexion = std::chrono::milliseconds(2000);
  EXPECT_EQ(net::envoyer(r).issue, net::Issue::Echec);  // its port is closed
  while (b.nav->visites().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  b.nav->liberer();
  second.join();
  EXPECT_TRUE(issues[1].reussie) << issues[1].detail;
  EXPECT_FALSE(issues[1].remplacee);
  EXPECT_EQ(b.peer.jetons_emis().size(), 1u);
}

// A browser that never comes back: the wait ends after its delay (5 minutes
// by default) with its own French message, and the listener is closed.
TEST(ConnexionGoogle, une_connexion_abandonnee_finit_apres_son_delai) {
  BancConnexion b;
  b.nav->retenir();
  auto o = b.options();
  o.delai_navigateur = std::chrono::milliseconds(300);
  const IssueConnexion issue = connecter_google(o);
  EXPECT_FALSE(issue.reussie);
  EXPECT_FALSE(issue.jeton_ecrit);
  EXPECT_EQ(issue.message, MESSAGE_DELAI);
  const std::string retour = params_de(b.nav->visites().at(0).adresse).at("redirect_uri");
  net::Requete r;
  r.url = retour + "?code=x&state=y";
  r.delai_connexion = std::chrono::milliseconds(2000);
  EXPECT_EQ(net::envoyer(r).issue, net::Issue::Echec);  // its port is closed
  b.nav->liberer();
  EXPECT_EQ(OptionsConnexion{}.delai_navigateur, std::chrono::minutes(5));
}

TEST(ConnexionGoogle, le_listener_se_ferme_apres_sa_redirection) {
  BancConnexion b;
  ASSERT_TRUE(connecter_google(b.options()).reussie);
  const std::string retour = params_de(b.nav->visites().at(0).adresse).at("redirect_uri");
  net::Requete r;
  r.url = retour + "?code=x&state=y";
  r.delai_connexion = std::chrono::milliseconds(2000);
  EXPECT_EQ(net::envoyer(r).issue, net::Issue::Echec);
}

// Each refusal ends with its message and writes nothing. (A redirect with
// another state ends nothing: the listener waits on for the real one.)
TEST(ConnexionGoogle, redirections_refusees_n_ecrivent_aucun_jeton) {
  struct Cas {
    const char* nom;
    peers::Consentement consentement;
    const char* message;
    std::size_t echanges;
    const char* page;  // what the listener told the browser
  };
  const Cas cas[] = {
      {"consentement refusé", peers::Consentement::refus(), MESSAGE_REFUS, 0, "La connexion n'a pas abouti"},
      // The redirect itself is in order; the provider refuses the verifier.
      {"code d'un autre vérificateur", peers::Consentement::code_d_un_autre(), MESSAGE_GENERAL, 1,
       "Tu peux fermer cette page"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    BancConnexion b;
    b.peer.consentement(c.consentement);
    const IssueConnexion issue = connecter_google(b.options());
    EXPECT_FALSE(issue.reussie);
    EXPECT_FALSE(issue.jeton_ecrit);
    EXPECT_EQ(issue.message, c.message) << issue.detail;
    EXPECT_FALSE(std::filesystem::exists(b.jeton()));
    EXPECT_EQ(b.peer.echanges().size(), c.echanges);
    EXPECT_TRUE(b.peer.autorisations_userinfo().empty());
    const auto visites = visites_revenues(*b.nav, 1);
    ASSERT_EQ(visites.size(), 1u);
    EXPECT_THAT(visites[0].page_boucle, HasSubstr(c.page));
  }
}

// After the credential is stored the user is signed in, whatever userinfo says.
TEST(ConnexionGoogle, userinfo_qui_echoue_garde_le_jeton) {
  const std::pair<const char*, peers::ReponseUserinfo> cas[] = {
      {"401", peers::ReponseUserinfo::statut_http(401)},
      {"503", peers::ReponseUserinfo::statut_http(503)},
      {"tableau JSON", peers::ReponseUserinfo::pas_objet()},
  };
  for (const auto& [nom, reponse] : cas) {
    SCOPED_TRACE(nom);
    BancConnexion b;
    b.peer.reponse_userinfo(reponse);
    const IssueConnexion issue = connecter_google(b.options());
    EXPECT_FALSE(issue.reussie);
    EXPECT_TRUE(issue.jeton_ecrit);
    EXPECT_EQ(issue.message, MESSAGE_GENERAL);
    EXPECT_TRUE(lire_jeton(b.jeton()).has_value());
  }
}

TEST(ConnexionGoogle, userinfo_suit_une_redirection_de_la_meme_origine) {
  BancConnexion b;
  b.peer.reponse_userinfo(peers::ReponseUserinfo::redirection());
  const IssueConnexion issue = connecter_google(b.options());
  ASSERT_TRUE(issue.reussie) << issue.detail;
  const std::string attendu = "Bearer " + b.peer.jetons_emis().at(0);
  EXPECT_EQ(b.peer.autorisations_userinfo(), (std::vector<std::string>{attendu, attendu}));
}

TEST(ConnexionGoogle, userinfo_par_l_environnement) {
  BancConnexion b;
  test::VariableEnv env("NERIA_USERINFO_URL", b.peer.userinfo());
  auto o = b.options();
  o.url_userinfo.clear();
  EXPECT_EQ(adresse_userinfo(), b.peer.userinfo());
  ASSERT_TRUE(connecter_google(o).reussie);
  EXPECT_EQ(b.peer.autorisations_userinfo().size(), 1u);
  test::VariableEnv sans("NERIA_USERINFO_URL", std::nullopt);
  EXPECT_EQ(adresse_userinfo(), "https://openidconnect.googleapis.com/v1/userinfo");
}

TEST(ConnexionGoogle, fichier_client_absent_ou_invalide_n_ouvre_rien) {
  const std::pair<const char*, const char*> cas[] = {
      {"absent", nullptr},
      {"pas du JSON", "{installed"},
      {"sans installed", R"({"web":{"client_id":"x"}})"},
      {"sans token_uri",
       R"({"installed":{"client_id":"x","client_secret":"y","auth_uri":"http://127.0.0.1:1/a"}})"},
  };
  for (const auto& [nom, contenu] : cas) {
    SCOPED_TRACE(nom);
    BancConnexion b;
    std::filesystem::remove(b.client());
    if (contenu) std::ofstream(b.client()) << contenu;
    const IssueConnexion issue = connecter_google(b.options());
    EXPECT_FALSE(issue.reussie);
    EXPECT_EQ(issue.message, MESSAGE_GENERAL);
    EXPECT_TRUE(b.nav->visites().empty());
    EXPECT_TRUE(b.peer.autorisations().empty());
  }
}

TEST(ConnexionGoogle, navigateur_impossible_a_ouvrir) {
  BancConnexion b;
  auto o = b.options();
  o.ouvrir_navigateur = [](const std::string&) { return false; };
  const IssueConnexion issue = connecter_google(o);
  EXPECT_FALSE(issue.reussie);
  EXPECT_EQ(issue.message, MESSAGE_GENERAL);
}

TEST(ConnexionGoogle, message_choisi_dans_l_ordre) {
  using G = ErreurConnexion::Genre;
  const std::tuple<const char*, G, const char*> cas[] = {
      {"serveur absent", G::Composant, MESSAGE_COMPOSANT},
      {"access_denied et composant absent", G::Composant, MESSAGE_COMPOSANT},
      {"retour du navigateur : access_denied", G::Autre, MESSAGE_REFUS},
      {"échange refusé : ACCESS_DENIED", G::Autre, MESSAGE_REFUS},
      {"accès refusé", G::Autre, MESSAGE_GENERAL},
      {"userinfo : statut 401", G::Autre, MESSAGE_GENERAL},
  };
  for (const auto& [texte, genre, attendu] : cas)
    EXPECT_EQ(message_echec(ErreurConnexion(texte, genre)), attendu) << texte;
}

#ifndef _WIN32
// True when a TCP connection to addr:port is accepted.
bool joignable(const sockaddr* addr, socklen_t taille) {
  const int s = ::socket(addr->sa_family, SOCK_STREAM, 0);
  if (s < 0) return false;
  const bool ok = ::connect(s, addr, taille) == 0;
  ::close(s);
  return ok;
}

TEST(ConnexionGoogle, listener_joignable_sur_127_0_0_1_seulement) {
  BancConnexion b;
  std::vector<std::string> joints, refuses;
  b.nav->avant_retour([&](int port) {
    std::vector<std::pair<std::string, sockaddr_storage>> adresses;
    const auto v4 = [&](const char* ip) {
      sockaddr_storage st{};
      auto* a = reinterpret_cast<sockaddr_in*>(&st);
      a->sin_family = AF_INET;
      a->sin_port = htons(static_cast<uint16_t>(port));
      ::inet_pton(AF_INET, ip, &a->sin_addr);
      adresses.emplace_back(ip, st);
    };
    v4("127.0.0.1");
    v4("127.0.0.2");
    sockaddr_storage st6{};
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&st6);
    a6->sin6_family = AF_INET6;
    a6->sin6_port = htons(static_cast<uint16_t>(port));
    a6->sin6_addr = in6addr_loopback;
    adresses.emplace_back("::1", st6);
    // Every address of the machine's interfaces.
    ifaddrs* liste = nullptr;
    if (::getifaddrs(&liste) == 0) {
      for (ifaddrs* i = liste; i; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6))
          continue;
        sockaddr_storage st{};
        std::memcpy(&st, i->ifa_addr,
                    i->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
        char texte[INET6_ADDRSTRLEN] = {};
        if (st.ss_family == AF_INET) {
          auto* a = reinterpret_cast<sockaddr_in*>(&st);
          a->sin_port = htons(static_cast<uint16_t>(port));
          ::inet_ntop(AF_INET, &a->sin_addr, texte, sizeof texte);
        } else {
          auto* a = reinterpret_cast<sockaddr_in6*>(&st);
          a->sin6_port = htons(static_cast<uint16_t>(port));
          ::inet_ntop(AF_INET6, &a->sin6_addr, texte, sizeof texte);
        }
        if (std::string(texte) != "127.0.0.1")
          adresses.emplace_back(std::string(i->ifa_name) + " " + texte, st);
      }
      ::freeifaddrs(liste);
    }
    for (const auto& [nom, st] : adresses) {
      const socklen_t taille = st.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
      (joignable(reinterpret_cast<const sockaddr*>(&st), taille) ? joints : refuses).push_back(nom);
    }
  });
  ASSERT_TRUE(connecter_google(b.options()).reussie);
  EXPECT_EQ(joints, std::vector<std::string>{"127.0.0.1"});
  EXPECT_THAT(refuses, ::testing::IsSupersetOf({"127.0.0.2", "::1"}));
}
#endif

}  // namespace
}  // namespace nerio::auth
