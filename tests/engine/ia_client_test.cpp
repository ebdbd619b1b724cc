#include "engine/ia_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "peers/chat_peer.h"
#include "testkit/json_profond.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;
using peers::Comportement;

constexpr const char* CLE = "sk-essai-0123456789abcdef";
const std::string INJOIGNABLE =
    "Je n'arrive pas \xc3\xa0 joindre mon cerveau IA pour le moment. V\xc3\xa9rifie Internet puis r\xc3\xa9"
    "essaie.";
const std::string NON_CONNECTEE =
    "\xf0\x9f\x94\x90 L'IA doit \xc3\xaatre connect\xc3\xa9"
    "e par le propri\xc3\xa9taire du service.";

// The body for "Qu'est-ce qu'un café ? 😀" at temperature 0.35, written out
// byte for byte: the system prompt, member order and \u escapes included.
const std::string CORPS_ATTENDU =
    R"__({"model":"mimo-v2.5","messages":[{"role":"system","content":"Tu es Neria, une IA-assistante g\u00e9n)__"
    R"__(\u00e9rale multilingue. R\u00e9ponds dans la langue utilis\u00e9e par la personne, sauf si elle dema)__"
    R"__(nde une autre langue. Aide pour les questions, le raisonnement, l'apprentissage, le code et les proj)__"
    R"__(ets. R\u00e9ponds clairement et avec assez de d\u00e9tails pour \u00eatre utile. N'invente jamais un)__"
    R"__(e information actuelle, une action r\u00e9elle ou une source. Dis franchement quand une recherche we)__"
    R"__(b ou une int\u00e9gration est n\u00e9cessaire. Active silencieusement le conseil Neria uniquement qu)__"
    R"__(and la demande concerne une d\u00e9cision importante, la faisabilit\u00e9 d'une id\u00e9e, un risque)__"
    R"__(, une information incertaine ou une action difficile \u00e0 annuler. Dans ce cas : 1) construis la m)__"
    R"__(eilleure proposition, 2) cherche les objections, erreurs et risques, 3) v\u00e9rifie les faits et si)__"
    R"__(gnale ce qui reste incertain, 4) arbitre et produis une seule r\u00e9ponse finale coh\u00e9rente. Po)__"
    R"__(ur une question simple, une conversation ordinaire ou une commande locale \u00e9vidente, r\u00e9pond)__"
    R"__(s directement sans conseil. N'affiche pas les brouillons ni le d\u00e9bat interne, sauf si la person)__"
    R"__(ne demande explicitement les avis du conseil. Utilise un langage naturel sans markdown compliqu\u00e)__"
    R"__(9."},{"role":"user","content":"Qu'est-ce qu'un caf\u00e9 ? \ud83d\ude00"}],"max_tokens":500,"tempera)__"
    R"__(ture":0.35})__";

class IaClientTest : public ::testing::Test {
 protected:
  IaClient client(std::chrono::milliseconds premier = 150ms, std::chrono::milliseconds second = 600ms,
                  std::string cle = CLE) const {
    IaClient::Options o;
    o.api_key = std::move(cle);
    o.api_base = peer.base();
    o.premier_delai = premier;
    o.second_delai = second;
    return IaClient(o, settings);
  }

  test::TempDir dossier;
  Settings settings{dossier / "config.json", Valeur::object()};
  peers::ChatPeer peer;
};

TEST_F(IaClientTest, sans_cle_vers_le_service_mimo_le_texte_fixe_revient_sans_aucune_requete) {
  // The peer stands for the service that needs a key.
  IaClient::Options o;
  o.api_base = peer.base() + "/";
  o.adresse_mimo = peer.base();
  const IaClient c(o, settings);
  EXPECT_EQ(c.appeler_ia("Bonjour"), NON_CONNECTEE);
  EXPECT_EQ(TEXTE_IA_NON_CONNECTEE, NON_CONNECTEE);
  EXPECT_FALSE(c.demander("Bonjour").du_modele);
  EXPECT_EQ(peer.nombre_requetes(), 0u);
}

TEST_F(IaClientTest, la_requete_va_au_bon_chemin_avec_la_cle_et_le_json) {
  peer.ajouter(Comportement::contenu("Salut à toi"));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const auto reponse = client().appeler_ia("Bonjour");
  const std::string sortie = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

  EXPECT_EQ(reponse, "Salut à toi");
  const auto recues = peer.requetes();
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0].methode, "POST");
  EXPECT_EQ(recues[0].chemin, "/v1/chat/completions");
  EXPECT_EQ(recues[0].entete("Authorization"), std::string("Bearer ") + CLE);
  EXPECT_EQ(recues[0].entete("Content-Type"), "application/json");
  EXPECT_EQ(recues[0].entete("User-Agent"), std::string("Neria/") + NERIA_VERSION);
  EXPECT_EQ(sortie.find(CLE), std::string::npos) << "the key reached the console";
}

TEST_F(IaClientTest, corps_exact_avec_accents_et_creativite_relue_a_chaque_appel) {
  EXPECT_EQ(IaClient::corps_requete("Qu'est-ce qu'un café ? 😀", 0.35), CORPS_ATTENDU);

  // The settings page stores the slider position 35 as 35 / 100.
  ASSERT_TRUE(settings.modifier_config("ia_creativite", 35 / 100.0));
  const IaClient c = client();
  c.appeler_ia("Qu'est-ce qu'un café ? 😀");
  ASSERT_TRUE(settings.modifier_config("ia_creativite", 0.9));
  c.appeler_ia("Encore");
  const auto recues = peer.requetes();
  ASSERT_EQ(recues.size(), 2u);
  EXPECT_EQ(recues[0].corps, CORPS_ATTENDU);
  const auto second = nlohmann::json::parse(recues[1].corps);
  EXPECT_EQ(second["temperature"], 0.9);
  EXPECT_EQ(second["messages"][1]["content"], "Encore");
}

TEST_F(IaClientTest, reponse_longueur_fixe_max_tokens_a_chaque_appel) {
  struct Cas {
    const char* longueur;
    long long jetons;
  };
  const IaClient c = client();
  // The default first, then each value the setting takes, read at every call.
  c.appeler_ia("Question");
  const Cas cas[] = {{"courte", 200}, {"longue", 1000}, {"normale", 500}};
  for (const Cas& k : cas) {
    ASSERT_TRUE(settings.modifier_config("reponse_longueur", std::string(k.longueur)));
    c.appeler_ia("Question");
  }
  const auto recues = peer.requetes();
  ASSERT_EQ(recues.size(), 4u);
  EXPECT_EQ(nlohmann::json::parse(recues[0].corps)["max_tokens"], 500);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cas[i].longueur);
    EXPECT_EQ(nlohmann::json::parse(recues[i + 1].corps)["max_tokens"], cas[i].jetons);
  }
  // A hand-edited value counts as "normale".
  EXPECT_EQ(jetons_pour_longueur("immense"), 500);
}

TEST_F(IaClientTest, sans_reglage_la_temperature_est_0_7_et_le_corps_reste_ascii) {
  client().appeler_ia(
      std::string("é\xff"
                  "à"));  // an invalid byte must not stop the call
  const auto recues = peer.requetes();
  ASSERT_EQ(recues.size(), 1u);
  const std::string& corps = recues[0].corps;
  EXPECT_TRUE(
      std::all_of(corps.begin(), corps.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
  EXPECT_NE(corps.find(R"("content":"\u00e9\ufffd\u00e0")"), std::string::npos) << corps;
  EXPECT_NE(corps.find(R"("max_tokens":500,"temperature":0.7})"), std::string::npos) << corps;
}

struct Scenario {
  const char* nom;
  std::vector<Comportement> script;
  std::optional<std::string> attendu;
  std::size_t requetes;
  std::chrono::milliseconds premier = 150ms;
  std::chrono::milliseconds second = 600ms;
};

TEST_F(IaClientTest, deux_tentatives_et_leurs_delais) {
  const std::string ok = "la réponse";
  const Scenario scenarios[] = {
      {"contenu vide", {Comportement::contenu("")}, "", 1},
      {"contenu null", {Comportement::contenu_nul()}, std::nullopt, 1},
      {"deux 401", {Comportement::statut_http(401), Comportement::statut_http(401)}, INJOIGNABLE, 2},
      {"500 puis réponse", {Comportement::statut_http(500), Comportement::contenu(ok)}, ok, 2},
      // After an error status the second attempt keeps the first time-out
      // (300 ms here), not the one kept for time-outs (50 ms).
      {"401 puis réponse lente",
       {Comportement::statut_http(401), Comportement::contenu(ok).apres(150ms)},
       ok,
       2,
       300ms,
       50ms},
      // 400 ms of silence: too long for 150 ms, fine for 600 ms.
      {"délai puis réponse",
       {Comportement::contenu("trop tard").apres(400ms), Comportement::contenu(ok).apres(400ms)},
       ok,
       2},
      {"deux délais",
       {Comportement::contenu("x").apres(400ms), Comportement::contenu("x").apres(400ms)},
       INJOIGNABLE,
       2,
       150ms,
       250ms},
      {"pas du JSON puis réponse", {Comportement::pas_json(), Comportement::contenu(ok)}, ok, 2},
      {"pas du JSON deux fois", {Comportement::pas_json(), Comportement::pas_json()}, INJOIGNABLE, 2},
      // A good answer nested past the JSON bound is as unreadable as any.
      {"trop imbriqué puis réponse",
       {Comportement::pas_json(R"({"choices":[{"message":{"content":"x"}}],"y":)" +
                               test::tableaux_imbriques(100000) + "}"),
        Comportement::contenu(ok)},
       ok,
       2},
      {"choix vides puis réponse", {Comportement::choix_vides(), Comportement::contenu(ok)}, ok, 2},
      {"choix sans message",
       {Comportement::pas_json(R"({"choices":[{"index":0}]})"), Comportement::contenu(ok)},
       ok,
       2},
      {"contenu non textuel",
       {Comportement::pas_json(R"({"choices":[{"message":{"content":42}}]})"), Comportement::contenu_nul()},
       std::nullopt,
       2},
      {"message sans contenu",
       {Comportement::pas_json(R"({"choices":[{"message":{"role":"assistant"}}]})"),
        Comportement::pas_json(R"([1,2])")},
       INJOIGNABLE,
       2},
  };
  for (const auto& s : scenarios) {
    peers::ChatPeer p;
    for (const auto& c : s.script) p.ajouter(c);
    p.par_defaut(Comportement::contenu("une troisième requête"));
    IaClient::Options o;
    o.api_key = CLE;
    o.api_base = p.base() + "/";  // a trailing slash must not double up
    o.premier_delai = s.premier;
    o.second_delai = s.second;
    EXPECT_EQ(IaClient(o, settings).appeler_ia("Question"), s.attendu) << s.nom;
    const auto recues = p.requetes();
    EXPECT_EQ(recues.size(), s.requetes) << s.nom;
    for (const auto& r : recues) EXPECT_EQ(r.chemin, "/v1/chat/completions") << s.nom;
  }
}

TEST_F(IaClientTest, connexion_coupee_puis_delai_garde_le_premier_delai) {
  // The first connection is reset at once; the second hears nothing for
  // 400 ms, then answers. With the 150 ms time-out it is too late; had the
  // client switched to 600 ms the answer would have come back.
  peers::EcouteurTcp ecouteur;
  ecouteur.ajouter(peers::EcouteurTcp::Action::couper());
  ecouteur.ajouter(peers::EcouteurTcp::Action::retenir(
      400ms, peers::EcouteurTcp::reponse_http(
                 200, peers::ChatPeer::reponse_json(Comportement::contenu("tard"), "m"))));
  IaClient::Options o;
  o.api_key = CLE;
  o.api_base = ecouteur.adresse("/v1");
  o.premier_delai = 150ms;
  o.second_delai = 600ms;

  EXPECT_EQ(IaClient(o, settings).appeler_ia("Question"), INJOIGNABLE);
  const auto connexions = ecouteur.attendre_connexions(2);
  ASSERT_EQ(connexions.size(), 2u);
  EXPECT_TRUE(connexions[1].client_parti);
  EXPECT_EQ(connexions[1].recu.rfind("POST /v1/chat/completions HTTP/1.1\r\n", 0), 0u) << connexions[1].recu;
}

TEST_F(IaClientTest, connexion_refusee_deux_fois) {
  IaClient::Options o;
  o.api_key = CLE;
  o.api_base = peer.adresse_refusee();
  EXPECT_EQ(IaClient(o, settings).appeler_ia("Question"), INJOIGNABLE);
  EXPECT_EQ(TEXTE_IA_INJOIGNABLE, INJOIGNABLE);
}

// A valid answer longer than the client's bound fails its attempt like an
// unreadable one; an answer well inside it still comes back whole.
TEST_F(IaClientTest, reponse_au_dela_de_la_borne_echoue_comme_une_reponse_illisible) {
  constexpr std::uint64_t MO = 1 << 20;
  const struct {
    const char* nom;
    Comportement reponse;
  } trop[] = {
      {"64 Mo par morceaux", Comportement::contenu_geant(64 * MO)},
      {"1 Go annoncé", Comportement::contenu_geant(1024 * MO, true)},
      {"sans fin", Comportement::contenu_geant(peers::CorpsGeant::SANS_FIN)},
  };
  const IaClient c = client(2000ms, 2000ms);
  for (const auto& t : trop) {
    const std::size_t avant = peer.nombre_requetes();
    peer.ajouter(t.reponse);
    peer.ajouter(t.reponse);
    // Compared, not printed: a failure must not print the giant answer.
    const auto r = c.appeler_ia("Question");
    EXPECT_TRUE(r == INJOIGNABLE) << t.nom << ": " << (r ? r->size() : 0) << " bytes";
    EXPECT_EQ(peer.nombre_requetes() - avant, 2u)
        << t.nom << ": the second attempt is made as for any failure";
  }
  // Two attempts at each of the three, stopped early: far less than even one whole 64 Mo body.
  EXPECT_LT(peer.envoi_geant().octets, 64 * MO);

  peer.ajouter(Comportement::contenu_geant(CORPS_MAX_IA / 2));
  const auto longue = c.appeler_ia("Question");
  ASSERT_TRUE(longue.has_value());
  EXPECT_GT(longue->size(), CORPS_MAX_IA / 2 - 200);
  EXPECT_EQ(longue->find_first_not_of('a'), std::string::npos);
}

TEST_F(IaClientTest, appels_simultanes) {
  peer.par_defaut(Comportement::contenu("ok").apres(50ms));
  const IaClient c = client(2000ms, 2000ms);
  std::vector<std::thread> fils;
  std::atomic<int> bonnes{0};
  for (int i = 0; i < 8; ++i)
    fils.emplace_back([&] {
      if (c.appeler_ia("Question") == std::optional<std::string>("ok")) ++bonnes;
    });
  for (auto& t : fils) t.join();
  EXPECT_EQ(bonnes, 8);
  EXPECT_EQ(peer.nombre_requetes(), 8u);
}

}  // namespace
}  // namespace nerio
