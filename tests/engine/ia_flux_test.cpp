// The AI client with reponse_progressive on: the answer streamed from the
// chat peer, piece by piece, and every way a stream can go wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/console.h"
#include "engine/ia_client.h"
#include "peers/chat_peer.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;
using peers::Comportement;

constexpr const char* CLE = "sk-essai-0123456789abcdef";
const std::string INJOIGNABLE(TEXTE_IA_INJOIGNABLE);

// Console lines of the calls made while it lives.
class Console {
 public:
  Console() { console_vers(&flux_); }
  ~Console() { console_vers(&std::cout); }
  std::string texte() const { return flux_.str(); }

 private:
  std::ostringstream flux_;
};

struct Appel {
  std::optional<std::string> reponse;
  std::vector<std::string> morceaux;  // as the listener got them
  std::string console;
};

class IaFluxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(settings.modifier_config("reponse_progressive", true)); }

  Appel appeler(peers::ChatPeer& p, std::chrono::milliseconds premier = 150ms,
                std::chrono::milliseconds second = 600ms) const {
    IaClient::Options o;
    o.api_key = CLE;
    o.api_base = p.base();
    o.premier_delai = premier;
    o.second_delai = second;
    Appel a;
    Console console;
    a.reponse =
        IaClient(o, settings).appeler_ia("Question", [&](std::string_view m) { a.morceaux.emplace_back(m); });
    a.console = console.texte();
    return a;
  }

  test::TempDir dossier;
  Settings settings{dossier / "config.json", config_par_defaut()};
};

std::string joindre(const std::vector<std::string>& morceaux) {
  std::string t;
  for (const auto& m : morceaux) t += m;
  return t;
}

TEST_F(IaFluxTest, les_morceaux_arrivent_un_a_un_et_joints_font_la_reponse_exacte) {
  const std::vector<std::string> morceaux = {"Bon", "jour ", "à toi 😀", ", ça", " va ?\n", "Oui. 3.14"};
  peers::ChatPeer p;
  p.ajouter(Comportement::flux(morceaux, 20ms));
  const Appel a = appeler(p);
  EXPECT_EQ(a.reponse, joindre(morceaux));
  EXPECT_EQ(a.morceaux, morceaux);
  EXPECT_EQ(a.console, "");
  const auto recues = p.requetes();
  ASSERT_EQ(recues.size(), 1u);
  // The body of today plus "stream": true as its last member.
  EXPECT_EQ(recues[0].corps,
            IaClient::corps_requete("Question", 0.7)
                .insert(IaClient::corps_requete("Question", 0.7).size() - 1, ",\"stream\":true"));
}

TEST_F(IaFluxTest, chaque_morceau_est_remis_des_son_arrivee) {
  // 150 ms between pieces: the first must be in hand long before the last.
  peers::ChatPeer p;
  p.ajouter(Comportement::flux({"un ", "deux ", "trois"}, 150ms));
  IaClient::Options o;
  o.api_key = CLE;
  o.api_base = p.base();
  o.premier_delai = 1000ms;
  std::vector<std::chrono::steady_clock::duration> quand;
  const auto debut = std::chrono::steady_clock::now();
  const auto r = IaClient(o, settings).appeler_ia("Question", [&](std::string_view) {
    quand.push_back(std::chrono::steady_clock::now() - debut);
  });
  EXPECT_EQ(r, "un deux trois");
  ASSERT_EQ(quand.size(), 3u);
  // Held until the end, the three would come together: the first comes at
  // least a gap and a half before the last, however slow the machine.
  EXPECT_GE(quand[2] - quand[0], 250ms);
}

struct CasFlux {
  const char* nom;
  std::vector<Comportement> script;
  std::optional<std::string> attendu;
  std::vector<std::string> morceaux;  // handed to the listener, all attempts together
  std::size_t requetes;
  const char* console;  // a console line holding this, or none when empty
};

TEST_F(IaFluxTest, coupures_silences_et_reponses_entieres) {
  const CasFlux cas[] = {
      {"coupure après deux morceaux: la réponse s'arrête là",
       {Comportement::flux({"Un ", "deux ", "trois "}, 10ms).coupe_apres(2)},
       "Un deux ",
       {"Un ", "deux "},
       1,
       "⚠️ Réponse IA interrompue"},
      {"silence après un morceau: la réponse s'arrête là, sans seconde tentative",
       {Comportement::flux({"Début. "}, 10ms).puis_silence(500ms)},
       "Début. ",
       {"Début. "},
       1,
       "⚠️ Réponse IA interrompue"},
      {"un flux sans contenu tombe en délai, puis la seconde tentative répond",
       {Comportement::flux({}).puis_silence(400ms), Comportement::flux({"ok"})},
       "ok",
       {"ok"},
       2,
       ""},
      // A comment every 30 ms keeps bytes coming, but no text: the limit
      // between pieces of text still ends the attempt.
      {"des commentaires sans texte ne retiennent pas un service muet",
       {Comportement::flux({}).puis_silence(600ms).avec_battement(30ms), Comportement::flux({"ok"})},
       "ok",
       {"ok"},
       2,
       ""},
      {"des commentaires entre deux morceaux proches ne gênent pas",
       {Comportement::flux({"a", "b"}, 100ms).avec_battement(20ms)},
       "ab",
       {"a", "b"},
       1,
       ""},
      {"coupé avant tout contenu: seconde tentative",
       {Comportement::flux({"perdu"}).coupe_apres(0), Comportement::flux({"re", "prise"})},
       "reprise",
       {"re", "prise"},
       2,
       ""},
      {"réponse entière non diffusée: lue comme avant",
       {Comportement::contenu("Tout d'un bloc.")},
       "Tout d'un bloc.",
       {},
       1,
       ""},
      {"statut d'erreur puis flux",
       {Comportement::statut_http(500), Comportement::flux({"b", "on"})},
       "bon",
       {"b", "on"},
       2,
       ""},
      {"fin propre sans contenu: réponse vide", {Comportement::flux({})}, "", {}, 1, ""},
      {"pas du JSON deux fois", {Comportement::pas_json(), Comportement::pas_json()}, INJOIGNABLE, {}, 2, ""},
      // 100 ms between pieces under a 150 ms limit: the whole takes 600 ms.
      {"le délai court entre les morceaux, pas sur le tout",
       {Comportement::flux({"a", "b", "c", "d", "e", "f"}, 100ms)},
       "abcdef",
       {"a", "b", "c", "d", "e", "f"},
       1,
       ""},
  };
  for (const auto& c : cas) {
    peers::ChatPeer p;
    for (const auto& s : c.script) p.ajouter(s);
    p.par_defaut(Comportement::contenu("une requête de trop"));
    const Appel a = appeler(p);
    EXPECT_EQ(a.reponse, c.attendu) << c.nom;
    EXPECT_EQ(a.morceaux, c.morceaux) << c.nom;
    EXPECT_EQ(p.nombre_requetes(), c.requetes) << c.nom;
    if (*c.console) {
      EXPECT_THAT(a.console, testing::HasSubstr(c.console)) << c.nom;
    } else {
      EXPECT_EQ(a.console, "") << c.nom;
    }
  }
}

TEST_F(IaFluxTest, la_seconde_tentative_apres_un_flux_muet_attend_le_second_delai) {
  // Silent for 400 ms after its headers: too long for 150 ms, not for 600.
  peers::ChatPeer p;
  p.ajouter(Comportement::flux({}).puis_silence(400ms));
  p.ajouter(Comportement::flux({"tard"}, 400ms));
  const Appel a = appeler(p);
  EXPECT_EQ(a.reponse, "tard");
  EXPECT_EQ(p.nombre_requetes(), 2u);
}

TEST_F(IaFluxTest, la_raison_de_la_coupure_est_dite) {
  peers::ChatPeer p;
  p.ajouter(Comportement::flux({"Un ", "deux "}, 10ms).puis_silence(400ms));
  const Appel a = appeler(p);
  EXPECT_EQ(a.reponse, "Un deux ");
  EXPECT_THAT(a.console, testing::HasSubstr("150 ms")) << a.console;
}

TEST_F(IaFluxTest, le_plafond_du_corps_vaut_pour_tout_le_flux) {
  // Each event is about 150 bytes: 2,000 bytes hold a few pieces, not forty.
  peers::ChatPeer p;
  p.ajouter(Comportement::flux(std::vector<std::string>(40, "morceau "), 5ms));
  IaClient::Options o;
  o.api_key = CLE;
  o.api_base = p.base();
  o.corps_max = 2000;
  std::vector<std::string> morceaux;
  Console console;
  const auto r =
      IaClient(o, settings).appeler_ia("Question", [&](std::string_view m) { morceaux.emplace_back(m); });
  ASSERT_TRUE(r.has_value());
  EXPECT_GT(morceaux.size(), 0u);
  EXPECT_LT(morceaux.size(), 20u);
  EXPECT_EQ(*r, joindre(morceaux));
  // The answer says it was cut, in its last piece as in the whole.
  EXPECT_EQ(morceaux.back(),
            "\n\n✂️ Réponse coupée : plus de 2000 octets reçus, la suite n'a pas été lue.");
  EXPECT_THAT(*r, testing::StartsWith("morceau morceau "));
  EXPECT_THAT(console.texte(), testing::HasSubstr("trop volumineuse"));
  EXPECT_EQ(p.nombre_requetes(), 1u);
}

TEST(IaFluxReglage, reglage_eteint_corps_identique_et_aucun_morceau) {
  test::TempDir dossier;
  for (const Valeur& record : {config_par_defaut(), Valeur::object()}) {
    Settings settings(dossier / "config.json", record);
    peers::ChatPeer p;
    p.ajouter(Comportement::flux({"en ", "morceaux"}));
    IaClient::Options o;
    o.api_key = CLE;
    o.api_base = p.base();
    std::vector<std::string> morceaux;
    const auto r =
        IaClient(o, settings).appeler_ia("Question", [&](std::string_view m) { morceaux.emplace_back(m); });
    EXPECT_EQ(r, "en morceaux");  // the peer sent it whole
    EXPECT_TRUE(morceaux.empty());
    const auto recues = p.requetes();
    ASSERT_EQ(recues.size(), 1u);
    EXPECT_EQ(recues[0].corps, IaClient::corps_requete("Question", 0.7));
    EXPECT_EQ(recues[0].corps.find("stream"), std::string::npos);
  }
}

}  // namespace
}  // namespace nerio
