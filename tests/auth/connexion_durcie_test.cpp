// The sign-in against what a hostile local process or a slow server can do:
// requests with another state, flows started one after another, an absurd
// token lifetime, a token endpoint and a userinfo that trickle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "auth/google_client.h"
#include "auth/google_sign_in.h"
#include "banc_connexion.h"
#include "peers/goutte_peer.h"

namespace nerio::auth {
namespace {

using namespace std::chrono_literals;
using test::BancConnexion;
using ::testing::HasSubstr;

using Horloge = std::chrono::steady_clock;

// Any local process may call the listener; only the real redirect ends the wait.
TEST(ConnexionDurcie, un_state_faux_ou_absent_recoit_400_et_l_attente_continue) {
  BancConnexion b;
  std::vector<std::pair<int, std::string>> refus;
  b.nav->avant_retour([&](int port) {
    httplib::Client intrus("127.0.0.1", port);
    for (const char* chemin : {"/?code=vole&state=autre", "/?code=vole", "/?error=access_denied",
                               "/?state=&code=x", "/?state=a&state=b&code=x"}) {
      const auto r = intrus.Get(chemin);
      refus.emplace_back(r ? r->status : 0, r ? r->body : std::string());
    }
  });
  const IssueConnexion issue = connecter_google(b.options());
  EXPECT_TRUE(issue.reussie) << issue.detail;
  ASSERT_EQ(refus.size(), 5u);
  for (const auto& [statut, page] : refus) {
    EXPECT_EQ(statut, 400);
    EXPECT_THAT(page, HasSubstr("Requête refusée"));
    EXPECT_THAT(page, HasSubstr("lang=\"fr\""));
  }
  EXPECT_EQ(b.peer.echanges().size(), 1u);  // no stolen code was ever traded
}

#ifndef _WIN32
std::size_t fils_du_processus() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

std::string noms_des_fils() {
  std::string noms;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(e.path() / "comm");
    std::string nom;
    std::getline(in, nom);
    noms += nom + " ";
  }
  return noms;
}

// Four clicks, four flows: each ends the one before it; none leaves a
// listener or a thread behind.
TEST(ConnexionDurcie, des_flux_successifs_ne_laissent_ni_ecoute_ni_fil) {
  BancConnexion b;
  // A first whole flow starts what stays for the process's life anyway
  // (the secret store's threads, the peer's workers).
  ASSERT_TRUE(connecter_google(b.options()).reussie);
  for (int essai = 0; essai < 500 && !b.nav->termines(1); ++essai) std::this_thread::sleep_for(2ms);
  std::this_thread::sleep_for(50ms);
  const std::size_t avant = fils_du_processus();
  b.nav->retenir();
  std::vector<std::thread> flux;
  std::vector<IssueConnexion> issues(4);
  for (std::size_t i = 0; i < issues.size(); ++i) {
    flux.emplace_back([&, i] { issues[i] = connecter_google(b.options()); });
    while (b.nav->visites().size() < i + 2) std::this_thread::sleep_for(2ms);
    if (i > 0) flux[i - 1].join();
  }
  b.nav->liberer();
  flux.back().join();
  for (std::size_t i = 0; i + 1 < issues.size(); ++i) EXPECT_TRUE(issues[i].remplacee) << i;
  EXPECT_TRUE(issues.back().reussie) << issues.back().detail;
  for (int essai = 0; essai < 500 && !b.nav->termines(issues.size() + 1); ++essai)
    std::this_thread::sleep_for(2ms);
  for (int essai = 0; essai < 500 && fils_du_processus() > avant; ++essai) std::this_thread::sleep_for(2ms);
  EXPECT_LE(fils_du_processus(), avant) << noms_des_fils();
}
#endif

// A local token endpoint that answers with the lifetime given.
class JetonFixe {
 public:
  explicit JetonFixe(std::string corps) : corps_(std::move(corps)) {
    local_.serveur.Post("/token", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(corps_, "application/json");
    });
    local_.demarrer("JetonFixe");
  }
  ClientGoogle client() const {
    return {"id", "secret", "http://127.0.0.1:1/auth",
            "http://127.0.0.1:" + std::to_string(local_.port()) + "/token"};
  }

 private:
  std::string corps_;
  peers::ServeurHttpLocal local_;
};

// The largest integer, a negative one: the date stays a real one, at most a
// day ahead (the sanitizer build checks that nothing overflows on the way).
TEST(ConnexionDurcie, expires_in_hors_de_toute_mesure_est_borne) {
  const std::string max = std::to_string(std::numeric_limits<long long>::max());
  const std::string min = std::to_string(std::numeric_limits<long long>::min());
  for (const std::string& duree : {max, min, std::string("0"), std::string("3599")}) {
    SCOPED_TRACE(duree);
    JetonFixe peer(R"({"access_token":"ya29.a","expires_in":)" + duree + "}");
    const auto avant = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto j = echanger_code(peer.client(), "code", "http://127.0.0.1:9/", "verif");
    const std::string expiry = j.at("expiry").get<std::string>();
    int an = 0;
    unsigned mois = 0, jour = 0;
    int h = 0, m = 0, sec = 0;
    ASSERT_EQ(std::sscanf(expiry.c_str(), "%4d-%2u-%2uT%2d:%2d:%2dZ", &an, &mois, &jour, &h, &m, &sec), 6)
        << expiry;
    const std::chrono::sys_seconds t = std::chrono::sys_days(std::chrono::year(an) / mois / jour) +
                                       std::chrono::hours(h) + std::chrono::minutes(m) +
                                       std::chrono::seconds(sec);
    EXPECT_GE(t, avant) << expiry;
    EXPECT_LE(t, avant + std::chrono::hours(24) + std::chrono::seconds(5)) << expiry;
  }
}

// A server that sends a byte now and then is given up at the deadline, not
// after its silence, which never comes.
TEST(ConnexionDurcie, echange_et_userinfo_qui_s_egouttent_abandonnes_au_delai_total) {
  peers::GouttePeer goutte;
  ClientGoogle client{"id", "secret", "http://127.0.0.1:1/auth", goutte.base() + "/token"};
  auto debut = Horloge::now();
  try {
    echanger_code(client, "code", "http://127.0.0.1:9/", "verif", 300ms);
    ADD_FAILURE() << "échange terminé";
  } catch (const ErreurConnexion& e) {
    EXPECT_THAT(e.what(), HasSubstr("délai dépassé"));
  }
  auto duree = Horloge::now() - debut;
  EXPECT_GE(duree, 250ms);
  EXPECT_LT(duree, 5s);

  debut = Horloge::now();
  try {
    verifier_userinfo(goutte.base() + "/userinfo", "ya29.a", 10s, 300ms);
    ADD_FAILURE() << "userinfo terminé";
  } catch (const ErreurConnexion& e) {
    EXPECT_THAT(e.what(), HasSubstr("délai dépassé"));
  }
  duree = Horloge::now() - debut;
  EXPECT_GE(duree, 250ms);
  EXPECT_LT(duree, 5s);
}

}  // namespace
}  // namespace nerio::auth
