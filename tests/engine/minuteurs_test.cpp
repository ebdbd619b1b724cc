// Timers, alarms and reminders: French times read strictly on a clock the
// test sets, the replies, the file that keeps them across a restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "core/json_file.h"
#include "core/settings.h"
#include "engine/commande_minuteur.h"
#include "engine/minuteurs.h"
#include "platform/local_time.h"
#include "reply_bench.h"
#include "testkit/temp_dir.h"

namespace nerio {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

// Tuesday 5 January 2027, 14:27:00 local time: no change of hour nearby.
Instant local(int an, int mois, int jour, int h, int m, int s = 0) {
  std::tm tm{};
  tm.tm_year = an - 1900;
  tm.tm_mon = mois - 1;
  tm.tm_mday = jour;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}
const Instant MAINTENANT = local(2027, 1, 5, 14, 27);

struct Magasin {
  test::TempDir dir;
  MagasinMinuteurs magasin{dir / "data" / "minuteurs.json"};
  std::string dire(const std::string& m, Instant t = MAINTENANT) {
    return repondre_minuteur(m, magasin, t).value_or("<pas pour les minuteurs>");
  }
};

TEST(Minuteurs, chaque_demande_est_confirmee_en_une_reponse_avec_son_heure) {
  struct Cas {
    const char* message;
    const char* reponse;
  };
  const std::vector<Cas> cas = {
      {"mets un minuteur de 5 minutes", "⏲️ Minuteur de 5 minutes lancé (fin à 14:32)."},
      {"minuteur 30 secondes", "⏲️ Minuteur de 30 secondes lancé (fin à 14:27)."},
      {"Lance un minuteur de 1 h 30", "⏲️ Minuteur de 1 h 30 lancé (fin à 15:57)."},
      {"minuteur de vingt-cinq minutes", "⏲️ Minuteur de 25 minutes lancé (fin à 14:52)."},
      {"un minuteur d'une heure et demie", "⏲️ Minuteur de 1 h 30 lancé (fin à 15:57)."},
      {"minuteur de 2 min 10 s", "⏲️ Minuteur de 2 min 10 s lancé (fin à 14:29)."},
      {"mets un minuteur de 10 heures", "⏲️ Minuteur de 10 heures lancé (fin demain à 00:27)."},
      {"réveille-moi à 7 h 30", "⏰ Réveil réglé pour demain à 07:30."},  // 7:30 is gone today
      {"Réveille-moi à 17h45", "⏰ Réveil réglé pour aujourd'hui à 17:45."},
      {"mets une alarme à 06:05 demain", "⏰ Réveil réglé pour demain à 06:05."},
      {"réveille-moi dans 20 minutes", "⏰ Réveil réglé pour aujourd'hui à 14:47."},
      {"rappelle-moi dans 10 minutes d'appeler maman",
       "🔔 Rappel noté pour aujourd'hui à 14:37 : appeler maman."},
      {"rappelle-moi demain à 9 h de payer le loyer", "🔔 Rappel noté pour demain à 09:00 : payer le loyer."},
      {"Rappelle-moi ce soir à 8 h de sortir la poubelle",
       "🔔 Rappel noté pour aujourd'hui à 20:00 : sortir la poubelle."},
      {"rappelle-moi à midi de manger", "🔔 Rappel noté pour demain à 12:00 : manger."},
      {"rappelle moi à 18:05 d’aller chercher le pain",
       "🔔 Rappel noté pour aujourd'hui à 18:05 : aller chercher le pain."},
      {"rappelle-moi demain soir à 9 h d'arroser les plantes",
       "🔔 Rappel noté pour demain à 21:00 : arroser les plantes."},
      {"rappelle-moi après-demain à 10 h de voter", "🔔 Rappel noté pour le 07/01 à 10:00 : voter."},
      {"rappelle-moi dans une demi-heure de sortir le gâteau",
       "🔔 Rappel noté pour aujourd'hui à 14:57 : sortir le gâteau."},
      {"tu peux me rappeler d'appeler Léa dans un quart d'heure stp",
       "🔔 Rappel noté pour aujourd'hui à 14:42 : appeler léa."},
      // A day named inside what is to be recalled is not the moment.
      {"rappelle-moi dans 5 minutes de préparer la réunion de demain",
       "🔔 Rappel noté pour aujourd'hui à 14:32 : préparer la réunion de demain."},
      {"rappelle-moi à 16 h 15 que le plombier vient",
       "🔔 Rappel noté pour aujourd'hui à 16:15 : le plombier vient."},
      {"rappelle-moi cet après-midi à 3 h de rappeler Paul",
       "🔔 Rappel noté pour aujourd'hui à 15:00 : rappeler paul."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    Magasin m;
    EXPECT_EQ(m.dire(c.message), c.reponse);
    EXPECT_EQ(m.magasin.lister().size(), 1u);
  }
}

TEST(Minuteurs, une_heure_impossible_recoit_une_raison_et_rien_n_est_pose) {
  struct Cas {
    const char* message;
    const char* raison;
  };
  const std::vector<Cas> cas = {
      {"réveille-moi à 25 h", "⚠️ 25 h n'existe pas : les heures vont de 0 à 23."},
      {"réveille-moi à 7 h 75", "⚠️ 7 h 75 n'existe pas : les minutes vont de 0 à 59."},
      {"rappelle-moi à 24:00 de dormir", "⚠️ 24 h n'existe pas : les heures vont de 0 à 23."},
      {"rappelle-moi aujourd'hui à 9 h de courir", "⚠️ 09:00 est déjà passé aujourd'hui."},
      {"rappelle-moi ce matin à 10 h de courir", "⚠️ 10:00 est déjà passé aujourd'hui."},
      {"réveille-moi à 14 h du matin", "⚠️ 14 h du matin n'existe pas."},
      {"rappelle-moi ce soir de sortir le chien",
       "⚠️ À quelle heure ? Par exemple « demain à 9 h » ou « ce soir à 20 h »."},
      {"rappelle-moi dans 0 minute de rien",
       "⚠️ Une durée de zéro ne se décompte pas : donne-moi quelques secondes au moins."},
      {"minuteur de 0 seconde", "⚠️ Un minuteur de zéro ne se décompte pas : donne-moi une durée."},
      {"mets un minuteur", "⏲️ Pour combien de temps ? Par exemple « minuteur de 5 minutes »."},
      {"réveille-moi", "⏰ À quelle heure ? Par exemple « réveille-moi à 7 h 30 »."},
      // "à 7" without its "h" is not read as an hour: asked, not guessed.
      {"réveille-moi à 7", "⏰ À quelle heure ? Par exemple « réveille-moi à 7 h 30 »."},
      {"rappelle-moi d'appeler maman",
       "🔔 Quand ? Par exemple « rappelle-moi demain à 9 h de appeler maman »."},
      {"rappelle-moi dans 10 minutes",
       "🔔 De quoi dois-je te rappeler ? Par exemple « rappelle-moi dans 10 minutes d'appeler maman »."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    Magasin m;
    EXPECT_EQ(m.dire(c.message), c.raison);
    EXPECT_TRUE(m.magasin.lister().empty());
    EXPECT_FALSE(std::filesystem::exists(m.magasin.fichier())) << "a refused request wrote the file";
  }
}

TEST(Minuteurs, les_messages_qui_ne_les_concernent_pas_passent) {
  Magasin m;
  for (const char* message : {"comment marche un minuteur", "quelle heure est-il", "le réveil de la nature",
                              "je rappelle que Paris est une capitale", "explique les rappels de vaccin"}) {
    SCOPED_TRACE(message);
    const auto r = repondre_minuteur(message, m.magasin, MAINTENANT);
    EXPECT_FALSE(r) << *r;
  }
  EXPECT_FALSE(std::filesystem::exists(m.magasin.fichier()));
}

TEST(Minuteurs, lister_puis_annuler_par_genre_par_objet_ou_par_duree) {
  Magasin m;
  m.dire("minuteur de 5 minutes");
  m.dire("minuteur de 20 minutes");
  m.dire("rappelle-moi dans 10 minutes d'appeler maman");
  m.dire("rappelle-moi demain à 9 h de payer le loyer");
  m.dire("réveille-moi à 7 h");
  EXPECT_EQ(m.dire("quels sont mes rappels"),
            "📋 En cours :\n"
            "⏲️ Minuteur de 5 minutes — fin à 14:32\n"
            "🔔 appeler maman — aujourd'hui à 14:37\n"
            "⏲️ Minuteur de 20 minutes — fin à 14:47\n"
            "⏰ Réveil — demain à 07:00\n"
            "🔔 payer le loyer — demain à 09:00");
  EXPECT_EQ(m.dire("mes minuteurs"), m.dire("quels sont mes rappels"));

  EXPECT_EQ(m.dire("annule le rappel de maman"), "🗑️ Rappel « appeler maman » annulé.");
  EXPECT_EQ(m.dire("annule le rappel de maman"), "🔍 Aucun rappel ne correspond à ta demande.");
  EXPECT_EQ(m.dire("annule le minuteur de 20 minutes"), "🗑️ Minuteur de 20 minutes annulé.");
  EXPECT_EQ(m.dire("annule le minuteur"), "🗑️ Minuteur de 5 minutes annulé.");
  EXPECT_EQ(m.dire("annule le minuteur"), "🔍 Aucun minuteur en cours.");
  EXPECT_EQ(m.dire("supprime l'alarme"), "🗑️ Réveil annulé.");
  const auto reste = m.magasin.lister();
  ASSERT_EQ(reste.size(), 1u);
  EXPECT_EQ(reste[0].objet, "payer le loyer");
  EXPECT_EQ(m.dire("annule tous les rappels"), "🗑️ Rappel « payer le loyer » annulé.");
  EXPECT_EQ(m.dire("mes rappels"), "📋 Aucun minuteur, réveil ou rappel en cours.");
}

TEST(Minuteurs, le_fichier_garde_tout_au_redemarrage_et_rend_les_echus_une_fois) {
  test::TempDir dir;
  const auto fichier = dir / "data" / "minuteurs.json";
  {
    MagasinMinuteurs avant(fichier);
    repondre_minuteur("minuteur de 2 minutes", avant, MAINTENANT);
    repondre_minuteur("rappelle-moi demain à 9 h de payer le loyer", avant, MAINTENANT);
  }
  // A new process: the window restarted, or neria-cli beside it.
  MagasinMinuteurs apres(fichier);
  const auto liste = apres.lister();
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0].genre, GenreMinuteur::Minuteur);
  EXPECT_EQ(liste[0].duree, 2min);
  EXPECT_EQ(liste[0].echeance, MAINTENANT + 2min);
  EXPECT_EQ(liste[0].cree, MAINTENANT);
  EXPECT_EQ(liste[1].objet, "payer le loyer");
  EXPECT_NE(liste[0].id, liste[1].id);

  EXPECT_TRUE(apres.prendre_echus(MAINTENANT + 119s).empty());
  const auto echus = apres.prendre_echus(MAINTENANT + 2min);
  ASSERT_EQ(echus.size(), 1u);
  EXPECT_EQ(echus[0].id, liste[0].id);
  EXPECT_TRUE(apres.prendre_echus(MAINTENANT + 3min).empty()) << "given twice";
  const auto demain = apres.prendre_echus(local(2027, 1, 6, 9, 0));
  ASSERT_EQ(demain.size(), 1u);
  EXPECT_EQ(demain[0].objet, "payer le loyer");
  EXPECT_TRUE(MagasinMinuteurs(fichier).lister().empty());
}

TEST(Minuteurs, deux_ecrivains_ne_se_defont_pas_et_un_numero_ne_sert_qu_une_fois) {
  test::TempDir dir;
  MagasinMinuteurs fenetre(dir / "minuteurs.json");
  MagasinMinuteurs terminal(dir / "minuteurs.json");
  repondre_minuteur("minuteur de 5 minutes", fenetre, MAINTENANT);
  repondre_minuteur("minuteur de 6 minutes", terminal, MAINTENANT);
  repondre_minuteur("annule le minuteur de 5 minutes", terminal, MAINTENANT);
  repondre_minuteur("minuteur de 7 minutes", fenetre, MAINTENANT);
  const auto liste = fenetre.lister();
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0].duree, 6min);
  EXPECT_EQ(liste[1].duree, 7min);
  // The 5-minute one had number 1; the 7-minute one must not take it again.
  EXPECT_EQ(liste[0].id, 2);
  EXPECT_EQ(liste[1].id, 3);
}

TEST(Minuteurs, un_fichier_illisible_est_mis_de_cote_avant_d_etre_remplace) {
  for (const char* contenu : {"{pas du json", "[1, 2]", R"({"minuteurs": 3})"}) {
    SCOPED_TRACE(contenu);
    test::TempDir dir;
    const auto fichier = dir / "minuteurs.json";
    std::ofstream(fichier, std::ios::binary) << contenu;
    MagasinMinuteurs magasin(fichier);
    EXPECT_TRUE(magasin.lister().empty());
    EXPECT_THAT(repondre_minuteur("minuteur de 5 minutes", magasin, MAINTENANT).value_or(""),
                StartsWith("⏲️ Minuteur de 5 minutes lancé"));
    EXPECT_EQ(magasin.lister().size(), 1u);
    int mis_de_cote = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      if (e.path().filename().string().find(".illisible-") == std::string::npos) continue;
      ++mis_de_cote;
      EXPECT_EQ(lire_fichier(e.path()), contenu);
    }
    EXPECT_EQ(mis_de_cote, 1);
  }
}

TEST(Minuteurs, un_enregistrement_abime_est_ecarte_les_autres_restent) {
  test::TempDir dir;
  const auto fichier = dir / "minuteurs.json";
  std::ofstream(fichier, std::ios::binary) << R"({"prochain_id": 1, "minuteurs": [
    {"id": 4, "genre": "rappel", "objet": "appeler maman", "duree": 0, "echeance": 1799999999, "cree": 1},
    {"id": 5, "genre": "inconnu", "echeance": 1},
    {"id": "6", "genre": "minuteur", "echeance": 1},
    {"genre": "minuteur", "echeance": 1},
    7
  ]})";
  MagasinMinuteurs magasin(fichier);
  const auto liste = magasin.lister();
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].objet, "appeler maman");
  // The number written is below one in use: the next one is past it.
  EXPECT_EQ(magasin.ajouter(Minuteur{}).id, 5);
}

TEST(Minuteurs, l_alerte_et_l_alerte_manquee_disent_ce_qui_etait_prevu) {
  Minuteur rappel;
  rappel.genre = GenreMinuteur::Rappel;
  rappel.objet = "appeler maman";
  rappel.echeance = MAINTENANT;
  rappel.cree = MAINTENANT - 10min;
  const auto a = annonce_minuteur(rappel, false, MAINTENANT);
  EXPECT_EQ(a.emoji, "🔔");
  EXPECT_EQ(a.titre, "Rappel");
  EXPECT_EQ(a.texte, "appeler maman");
  EXPECT_EQ(a.parole, "Rappel : appeler maman.");
  const auto manque = annonce_minuteur(rappel, true, MAINTENANT + 24h);
  EXPECT_EQ(manque.emoji, "⚠️");
  EXPECT_EQ(manque.titre, "Rappel manqué");
  EXPECT_EQ(manque.parole, "Rappel manqué, prévu hier à 14:27 : appeler maman.");
  EXPECT_EQ(manque.texte, "appeler maman — prévu hier à 14:27, pendant que Neria était fermée.");

  Minuteur minuteur;
  minuteur.duree = 2min;
  minuteur.cree = MAINTENANT;
  minuteur.echeance = MAINTENANT + 2min;
  const auto fin = annonce_minuteur(minuteur, false, MAINTENANT + 2min);
  EXPECT_EQ(fin.titre, "Minuteur terminé");
  EXPECT_EQ(fin.texte, "Minuteur de 2 minutes, lancé à 14:27.");
  EXPECT_EQ(fin.parole, "Le minuteur de 2 minutes est terminé.");
  const Minuteur encore = repousser(minuteur, MAINTENANT + 2min);
  EXPECT_EQ(encore.echeance, MAINTENANT + 7min);
  EXPECT_EQ(encore.duree, 2min);
}

// Through the reply engine: answered before every rule, the model never asked.
TEST(Minuteurs, le_moteur_repond_avant_les_regles_sans_demander_au_modele) {
  Banc b;
  MagasinMinuteurs magasin(b.dir / "data" / "minuteurs.json");
  ReplyEngine::Dependances deps{b.limiter,
                                b.journal,
                                b.restaurants,
                                [&](std::string_view q) {
                                  b.questions_ia.emplace_back(q);
                                  return b.reponse_ia;
                                },
                                b.actions,
                                b.dir / "data" / "notes.txt",
                                b.dossiers};
  deps.minuteurs = &magasin;
  deps.horloge = [] { return MAINTENANT; };
  ReplyEngine moteur(deps);
  // "heure" (rule 6) and "note " (rule 8) are in these; the timers answer first.
  const auto r = moteur.repondre_avec_source("réveille-moi à 7 heures");
  EXPECT_EQ(r.texte, "⏰ Réveil réglé pour demain à 07:00.");
  EXPECT_EQ(r.source.genre, SourceReponse::Genre::Minuteurs);
  EXPECT_EQ(moteur.repondre("rappelle-moi dans 10 minutes de prendre note du code"),
            "🔔 Rappel noté pour aujourd'hui à 14:37 : prendre note du code.");
  EXPECT_EQ(moteur.repondre("mets un minuteur de 5 minutes"),
            "⏲️ Minuteur de 5 minutes lancé (fin à 14:32).");
  EXPECT_TRUE(b.questions_ia.empty());
  EXPECT_FALSE(std::filesystem::exists(b.dir / "data" / "notes.txt"));
  // The other understanding mode answers them the same way, before its rules.
  Settings reglages(b.dir / "data" / "config.json");
  ASSERT_TRUE(reglages.modifier_config("comprehension_precise", Valeur(true)));
  deps.settings = &reglages;
  ReplyEngine precis(deps);
  const auto p = precis.repondre_avec_source("rappelle-moi à 18 h de prendre note du code");
  EXPECT_EQ(p.texte, "🔔 Rappel noté pour aujourd'hui à 18:00 : prendre note du code.");
  EXPECT_EQ(p.source.genre, SourceReponse::Genre::Minuteurs);
  EXPECT_EQ(precis.repondre("annule le rappel de code"),
            "🗑️ Rappel « prendre note du code » annulé.");
  EXPECT_TRUE(b.questions_ia.empty());
  // The guard still comes first.
  EXPECT_EQ(moteur.repondre("rappelle-moi <script> dans 5 minutes"), "⚠️ Entrée invalide.");
  EXPECT_EQ(magasin.lister().size(), 3u);
}

}  // namespace
}  // namespace nerio
