#include "engine/source_reponse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ia_client.h"
#include "engine/knowledge.h"
#include "peers/chat_peer.h"
#include "reply_bench.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;
using Genre = SourceReponse::Genre;
using peers::Comportement;

TEST(SourceReponse, chaque_genre_de_reponse_dit_ce_qui_l_a_donnee) {
  Banc b;
  struct Cas {
    const char* message;
    std::optional<std::string> ia;  // what the AI service answers
    Genre genre;
    int regle;
    const char* declencheur;
    const char* cle;
    const char* detail;
  };
  const Cas cas[] = {
      {"quelle heure est-il", SANS_CLE, Genre::Regle, 6, "heure", "", ""},
      {"je suis heureux", SANS_CLE, Genre::Regle, 6, "heure", "", ""},
      {"c'est quoi la bombe", SANS_CLE, Genre::Regle, 1, "bomb", "", ""},
      {"Virus créer", SANS_CLE, Genre::Regle, 1, "virus créer", "", ""},
      {"merci", SANS_CLE, Genre::Regle, 14, "merci", "", ""},
      // Rule 3 takes "ouvre" but finds no site: the table answers.
      {"ouvre la fenêtre de la lune", SANS_CLE, Genre::Table, 0, "", "lune", ""},
      {"Qui était Napoléon ?", SANS_CLE, Genre::Table, 0, "", "napoleon_bonaparte", ""},
      {"zzz qqq", SANS_CLE, Genre::ToutFait, 0, "", "", "IA non connectée"},
      {"zzz qqq", std::string(TEXTE_IA_INJOIGNABLE), Genre::ToutFait, 0, "", "", "IA injoignable"},
      {"zzz qqq", std::string(), Genre::ToutFait, 0, "", "", ""},
      {"zzz qqq", std::string("Une réponse du modèle"), Genre::Modele, 0, "", "", ""},
      {"les news du jour", std::string("Cinq lignes"), Genre::Modele, 4, "news", "", ""},
      {"les news du jour", SANS_CLE, Genre::ToutFait, 4, "news", "", "IA non connectée"},
      {"les news du jour", std::string(), Genre::Regle, 4, "news", "", ""},
      {"<script>x</script>", SANS_CLE, Genre::ToutFait, 0, "", "", "entrée refusée"},
      {"calcule 11=11", SANS_CLE, Genre::ToutFait, 0, "", "", "injection"},
  };
  for (const auto& c : cas) {
    b.reponse_ia = c.ia;
    b.maintenant += 61;
    const Reponse r = b.moteur.repondre_avec_source(c.message);
    const SourceReponse& s = r.source;
    EXPECT_EQ(s.genre, c.genre) << c.message << " -> " << r.texte;
    EXPECT_EQ(s.regle, c.regle) << c.message;
    EXPECT_EQ(s.declencheur, c.declencheur) << c.message;
    EXPECT_EQ(s.cle, c.cle) << c.message;
    EXPECT_EQ(s.detail, c.detail) << c.message;
    if (s.genre == Genre::Table) {
      const auto e = chercher_entree(c.message);
      ASSERT_TRUE(e);
      EXPECT_EQ(r.texte, e->reponse);
    }
  }
}

TEST(SourceReponse, le_modele_donne_son_nom_et_ses_temps) {
  peers::ChatPeer peer;
  Banc b;
  IaClient::Options o;
  o.parametres = [&peer] { return ParametresIa{peer.base(), "llama3.2", ""}; };
  Settings settings(b.dir / "config.json", Valeur::object());
  const IaClient client(o, settings);
  ReplyEngine moteur(ReplyEngine::Dependances{
      b.limiter,
      b.journal,
      b.restaurants,
      [](std::string_view) { return std::optional<std::string>(); },
      b.actions,
      b.dir / "notes.txt",
      b.dossiers,
      {},
      [&client](std::string_view q, const EcouteurIa& e) { return client.demander(q, e); }});

  peer.ajouter(Comportement::contenu("Entière").apres(150ms));
  const Reponse entiere = moteur.repondre_avec_source("zzz qqq");
  EXPECT_EQ(entiere.texte, "Entière");
  EXPECT_EQ(entiere.source.genre, Genre::Modele);
  EXPECT_EQ(entiere.source.modele, "llama3.2");
  ASSERT_TRUE(entiere.source.premier_morceau);
  EXPECT_GE(*entiere.source.premier_morceau, 150ms);  // the peer's silence is in it
  EXPECT_GE(entiere.source.total, *entiere.source.premier_morceau);

  ASSERT_TRUE(settings.modifier_config("reponse_progressive", true));
  peer.ajouter(Comportement::flux({"Un ", "deux ", "trois"}, 100ms));
  std::string recu;
  const Reponse flux = moteur.repondre_avec_source("zzz qqq", [&](std::string_view m) { recu += m; });
  EXPECT_EQ(flux.texte, "Un deux trois");
  EXPECT_EQ(recu, "Un deux trois");
  ASSERT_TRUE(flux.source.premier_morceau);
  // Two more pieces came 100 ms apart after the first.
  EXPECT_GE(flux.source.total - *flux.source.premier_morceau, 150ms);

  peer.ajouter(Comportement::statut_http(500));
  peer.ajouter(Comportement::statut_http(500));
  const Reponse echec = moteur.repondre_avec_source("zzz qqq");
  EXPECT_EQ(echec.texte, TEXTE_IA_INJOIGNABLE);
  EXPECT_EQ(echec.source.genre, Genre::ToutFait);
  EXPECT_EQ(echec.source.detail, "IA injoignable");
}

TEST(LigneSource, texte_francais_de_chaque_genre) {
  const auto source = [](Genre g) {
    SourceReponse s;
    s.genre = g;
    return s;
  };
  SourceReponse regle = source(Genre::Regle);
  regle.regle = 6;
  regle.declencheur = "heure";
  regle.total = 2ms;
  SourceReponse table = source(Genre::Table);
  table.cle = "lune";
  table.total = 1ms;
  SourceReponse modele = source(Genre::Modele);
  modele.modele = "mimo-v2.5";
  modele.premier_morceau = 420ms;
  modele.total = 12830ms;
  SourceReponse news = modele;
  news.regle = 4;
  news.declencheur = "news";
  SourceReponse tout_fait = source(Genre::ToutFait);
  tout_fait.detail = "IA non connectée";
  const struct {
    SourceReponse s;
    std::string ligne;
  } cas[] = {
      {regle, "Source : règle 6 « heure » · 2 ms"},
      {table, "Source : table « lune » · 1 ms"},
      {modele, "Source : modèle mimo-v2.5 · premier morceau 420 ms · total 12\u202f830 ms"},
      {news, "Source : règle 4 « news » → modèle mimo-v2.5 · premier morceau 420 ms · total 12\u202f830 ms"},
      {tout_fait, "Source : réponse toute faite (IA non connectée) · 0 ms"},
      {source(Genre::ToutFait), "Source : réponse toute faite · 0 ms"},
  };
  for (const auto& c : cas) EXPECT_EQ(ligne_source(c.s), c.ligne);

  EXPECT_EQ(source_en_json(regle).dump(), R"({"genre":"regle","regle":6,"declencheur":"heure"})");
  EXPECT_EQ(source_en_json(table).dump(), R"({"genre":"table","cle":"lune"})");
  EXPECT_EQ(
      source_en_json(news).dump(),
      R"({"genre":"modele","modele":"mimo-v2.5","premier_morceau_ms":420,"regle":4,"declencheur":"news"})");
  EXPECT_EQ(source_en_json(tout_fait).dump(), R"({"genre":"tout_fait","detail":"IA non connectée"})");
}

TEST(LigneSource, la_table_dit_quelle_passe_a_repondu_et_pourquoi_sans_le_modele) {
  SourceReponse s;
  s.genre = Genre::Table;
  s.cle = "napoleon_bonaparte";
  s.total = 3ms;
  const struct {
    PasseConnaissance passe;
    const char* ligne;
    const char* json;
  } cas[] = {
      {PasseConnaissance::Alias, "alias", "alias"},
      {PasseConnaissance::Identite, "phrase d'identité", "identite"},
      {PasseConnaissance::Phrase, "phrase entière", "phrase"},
      {PasseConnaissance::Mots, "mots notés", "mots"},
  };
  for (const auto& c : cas) {
    s.passe = c.passe;
    EXPECT_EQ(ligne_source(s), std::string("Source : table « napoleon_bonaparte », ") + c.ligne + " · 3 ms");
    EXPECT_EQ(source_en_json(s).dump(),
              std::string(R"({"genre":"table","cle":"napoleon_bonaparte","passe":")") + c.json + R"("})");
  }
  s.detail = "IA injoignable";
  EXPECT_EQ(ligne_source(s), "Source : table « napoleon_bonaparte », mots notés (IA injoignable) · 3 ms");
  EXPECT_EQ(source_en_json(s).dump(),
            R"({"genre":"table","cle":"napoleon_bonaparte","passe":"mots","detail":"IA injoignable"})");
}

}  // namespace
}  // namespace nerio
