// The AI client against a server that never goes silent and never ends (a
// byte now and then), and with a temperature from a hand-edited file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/ia_client.h"
#include "peers/chat_peer.h"
#include "peers/goutte_peer.h"
#include "testkit/console.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

constexpr const char* CLE = "sk-essai-0123456789abcdef";

IaClient::Options options(const std::string& base) {
  IaClient::Options o;
  o.api_key = CLE;
  o.api_base = base;
  o.premier_delai = 5s;  // the silence limits alone would wait for ever
  o.second_delai = 5s;
  o.delai_total = 400ms;
  o.delai_total_flux = 300ms;
  return o;
}

TEST(IaDelaiTotal, reponse_entiere_qui_s_egoutte_abandonnee_au_delai_total) {
  peers::GouttePeer goutte;
  test::TempDir dir;
  Settings settings(dir / "config.json", config_par_defaut());
  const auto debut = Horloge::now();
  EXPECT_EQ(IaClient(options(goutte.base()), settings).appeler_ia("Question"),
            std::string(TEXTE_IA_INJOIGNABLE));
  const auto duree = Horloge::now() - debut;
  // The whole reply, both attempts together, within its one deadline.
  EXPECT_GE(duree, 350ms);
  EXPECT_LT(duree, 3s);
}

TEST(IaDelaiTotal, flux_qui_s_egoutte_garde_le_texte_recu_et_dit_pourquoi) {
  peers::GouttePeer goutte("data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n\n", 1ms,
                           "text/event-stream");
  test::TempDir dir;
  Settings settings(dir / "config.json", config_par_defaut());
  ASSERT_TRUE(settings.modifier_config("reponse_progressive", true));
  test::ConsoleCapturee console;
  const auto debut = Horloge::now();
  const auto reponse =
      IaClient(options(goutte.base()), settings).appeler_ia("Question", [](std::string_view) {});
  const auto duree = Horloge::now() - debut;
  ASSERT_TRUE(reponse.has_value());
  EXPECT_THAT(*reponse, testing::MatchesRegex("a+"));
  EXPECT_GE(duree, 300ms);
  EXPECT_LT(duree, 3s);
  EXPECT_THAT(console.texte(), testing::HasSubstr("échange non terminé au bout de 300 ms"));
}

// A first attempt that ends early (a silence of 1.5 s) leaves the second
// only what remains of the one budget, not a budget of its own: both end
// within 2 s, where a fresh budget would reach 3.5 s.
TEST(IaDelaiTotal, la_seconde_tentative_n_a_que_le_reste_du_budget) {
  peers::EcouteurTcp serveur;
  serveur.ajouter(peers::EcouteurTcp::Action::retenir(10s));  // silent: the first attempt times out
  serveur.ajouter(
      peers::EcouteurTcp::Action::egoutter(20ms, "HTTP/1.1 200 OK\r\nX-Lent: " + std::string(5000, 'a')));
  test::TempDir dir;
  Settings settings(dir / "config.json", config_par_defaut());
  IaClient::Options o = options(serveur.adresse());
  o.premier_delai = 1500ms;
  o.second_delai = 10s;
  o.delai_total = 2s;
  const auto debut = Horloge::now();
  EXPECT_EQ(IaClient(o, settings).appeler_ia("Question"), std::string(TEXTE_IA_INJOIGNABLE));
  const auto duree = Horloge::now() - debut;
  EXPECT_EQ(serveur.attendre_connexions(2).size(), 2u);
  EXPECT_GE(duree, 1900ms);
  EXPECT_LT(duree, 3s);
}

// Whatever the file holds, the service is sent a temperature in range.
TEST(IaDelaiTotal, temperature_toujours_dans_les_bornes) {
  const std::pair<double, double> cas[] = {
      {-1000, 0.0}, {1e308, 1.0}, {0.3, 0.3}, {std::numeric_limits<double>::quiet_NaN(), 0.0}, {1.0, 1.0}};
  for (const auto& [creativite, attendue] : cas) {
    SCOPED_TRACE(creativite);
    peers::ChatPeer peer;
    peer.ajouter(peers::Comportement::contenu("ok"));
    test::TempDir dir;
    Valeur record = config_par_defaut();
    record["ia_creativite"] = creativite;
    Settings settings(dir / "config.json", record);
    IaClient::Options o;
    o.api_key = CLE;
    o.api_base = peer.base();
    EXPECT_EQ(IaClient(o, settings).appeler_ia("Question"), "ok");
    const auto requetes = peer.requetes();
    ASSERT_EQ(requetes.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(requetes[0].corps).at("temperature").get<double>(), attendue);
  }
}

}  // namespace
}  // namespace nerio
