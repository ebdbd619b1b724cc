#include "engine/connexion_ia.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "peers/chat_peer.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;
using Genre = VerdictConnexion::Genre;
using peers::Comportement;
using peers::EcouteurTcp;
using testing::HasSubstr;
using testing::StartsWith;

TEST(TesterConnexion, chaque_verdict_en_francais) {
  struct Cas {
    const char* nom;
    std::optional<Comportement> reponse;  // none: nothing listens
    Genre genre;
    std::vector<std::string> dans_le_texte;
  };
  const Cas cas[] = {
      {"connecte",
       Comportement::contenu("p"),
       Genre::Connecte,
       {"✅ Connecté : modèle « llama3.2 », réponse en ", " ms."}},
      {"401",
       Comportement::statut_http(401),
       Genre::CleRefusee,
       {"🔑 Clé refusée par le serveur (HTTP 401)."}},
      {"403",
       Comportement::statut_http(403),
       Genre::CleRefusee,
       {"🔑 Clé refusée par le serveur (HTTP 403)."}},
      {"html",
       Comportement::pas_json("<html>Bad gateway</html>"),
       Genre::PasOpenAi,
       {"⚠️ Ce n'est pas un serveur de type OpenAI (HTTP 200) : « <html>Bad gateway</html> »."}},
      {"404_html",
       Comportement::statut_http(404, "<h1>Not Found</h1>"),
       Genre::PasOpenAi,
       {"(HTTP 404) : « <h1>Not Found</h1> »"}},
      {"modele_inconnu",
       Comportement::statut_http(404, R"({"error":{"message":"model 'x' not found"}})"),
       Genre::Erreur,
       {"⚠️ Le serveur refuse (HTTP 404) : « model 'x' not found »."}},
      {"refuse",
       std::nullopt,
       Genre::Injoignable,
       {"❌ Serveur injoignable : connexion refusée (rien n'écoute à cette adresse)."}},
  };
  for (const auto& c : cas) {
    peers::ChatPeer peer;
    ParametresIa p{c.reponse ? peer.base() : peer.adresse_refusee(), "llama3.2", ""};
    if (c.reponse) peer.ajouter(*c.reponse);
    const VerdictConnexion v = tester_connexion(p, 3s);
    EXPECT_EQ(v.genre, c.genre) << c.nom << ": " << v.texte;
    for (const auto& t : c.dans_le_texte) EXPECT_THAT(v.texte, HasSubstr(t)) << c.nom;
    if (c.reponse) {
      const auto r = peer.requetes();
      ASSERT_EQ(r.size(), 1u) << c.nom;  // one short request
      const auto corps = nlohmann::json::parse(r[0].corps);
      EXPECT_EQ(corps["model"], "llama3.2");
      EXPECT_EQ(corps["max_tokens"], 1);
      EXPECT_EQ(r[0].entete("Authorization"), std::nullopt);
    }
  }
}

TEST(TesterConnexion, un_serveur_muet_ou_trop_lent_tient_dans_le_delai) {
  EcouteurTcp muet;
  muet.par_defaut(EcouteurTcp::Action::retenir(5s));
  const VerdictConnexion v = tester_connexion({muet.adresse(), "m", "sk-1"}, 300ms);
  EXPECT_EQ(v.genre, Genre::Injoignable);
  EXPECT_EQ(v.texte, "❌ Serveur injoignable : aucune réponse en 300 ms.");
  EXPECT_LT(v.duree, 5s);  // the silence was not waited out
}

// Headers trickled a byte at a time are never a silence: the one deadline
// covers them, the body and all, as the verdict says.
TEST(TesterConnexion, des_en_tetes_au_goutte_a_goutte_tiennent_dans_le_delai) {
  EcouteurTcp goutte;
  goutte.par_defaut(EcouteurTcp::Action::egoutter(
      20ms, "HTTP/1.1 200 OK\r\nX-Lent: " + std::string(2000, 'a') + "\r\n\r\n{\"choices\":[]}"));
  const VerdictConnexion v = tester_connexion({goutte.adresse(), "m", ""}, 500ms);
  EXPECT_EQ(v.genre, Genre::Injoignable);
  EXPECT_EQ(v.texte, "❌ Serveur injoignable : aucune réponse en 500 ms.");
  EXPECT_LT(v.duree, 5s);  // the 40 s of headers were not waited out
}

// A 500 whose message holds a right-to-left override, an escape and a NUL:
// the verdict shows them written out, its own words stay in order.
TEST(TesterConnexion, le_texte_hostile_d_un_serveur_est_montre_echappe) {
  peers::ChatPeer peer;
  const std::string message = std::string("\u202Eeulav \x1b[31m") + '\0' + "x";
  nlohmann::json corps;
  corps["error"]["message"] = message;
  peer.ajouter(Comportement::statut_http(500, corps.dump()));
  const VerdictConnexion v = tester_connexion({peer.base(), "m", ""}, 3s);
  EXPECT_EQ(v.texte, "⚠️ Le serveur refuse (HTTP 500) : « \\u{202E}eulav \\u{001B}[31m\\u{0000}x ».");
  // Model ids that would act on the list are left out of it.
  peer.modeles({"llama3", "\u202Eevil", "a\x1b[2Jb", "qwen\u200D2"});
  EXPECT_THAT(lister_modeles({peer.base(), "m", ""}), testing::ElementsAre("llama3", "qwen\u200D2"));
}

TEST(TesterConnexion, la_cle_part_en_bearer_et_le_modele_annonce_est_celui_du_serveur) {
  peers::ChatPeer peer;
  const VerdictConnexion v = tester_connexion({peer.base() + "/", "mimo-v2.5", "sk-abc"});
  EXPECT_EQ(v.genre, Genre::Connecte);
  EXPECT_THAT(v.texte, StartsWith("✅ Connecté : modèle « mimo-v2.5 »"));
  ASSERT_EQ(peer.requetes().size(), 1u);
  EXPECT_EQ(peer.requetes()[0].entete("Authorization"), "Bearer sk-abc");
  EXPECT_EQ(peer.requetes()[0].chemin, "/v1/chat/completions");
}

TEST(ListerModeles, la_liste_du_serveur_ou_rien) {
  peers::ChatPeer peer;
  EXPECT_THAT(lister_modeles({peer.base(), "m", ""}), testing::IsEmpty());  // 404
  peer.modeles({"llama3.2:latest", "qwen2.5:7b"});
  EXPECT_THAT(lister_modeles({peer.base(), "m", ""}), testing::ElementsAre("llama3.2:latest", "qwen2.5:7b"));
  EXPECT_THAT(lister_modeles({peer.base(), "m", "sk-z"}), testing::SizeIs(2));
  const auto r = peer.requetes();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].methode, "GET");
  EXPECT_EQ(r[0].chemin, "/v1/models");
  EXPECT_EQ(r[1].entete("Authorization"), std::nullopt);
  EXPECT_EQ(r[2].entete("Authorization"), "Bearer sk-z");

  EcouteurTcp html;
  html.par_defaut(EcouteurTcp::Action::retenir(0ms, EcouteurTcp::reponse_http(200, "<html>ok</html>")));
  EXPECT_THAT(lister_modeles({html.adresse(), "m", ""}), testing::IsEmpty());
  EXPECT_THAT(lister_modeles({peer.adresse_refusee(), "m", ""}), testing::IsEmpty());
}

}  // namespace
}  // namespace nerio
