#include "engine/reply.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "core/console.h"
#include "core/json_file.h"
#include "engine/knowledge.h"
#include "engine/system_actions.h"
#include "platform/text_encoding.h"
#include "security/rate_limiter.h"
#include "security/security_log.h"
#include "services/restaurants.h"
#include "testkit/correspond.h"
#include "testkit/journal.h"
#include "testkit/temp_dir.h"

#include "reply_bench.h"

namespace nerio {
namespace {

const char* const INVITE =
    "⚠️ Une restauration va remplacer les fichiers actuels.\nConfirmer la restauration? (dis 'oui' pour "
    "confirmer)";

TEST(Moteur, table_des_regles) {
  const std::set<std::string> SALUTS = {"Yo! ⚡ Quoi de neuf?", "Salut! 😎 Ça va?", "Hey! 💪 Je suis là!"};
  const std::set<std::string> CA_VA = {"Super bien! 💪 Et toi?", "Ça roule! 😎", "Top! ⚡ Et toi?"};
  const std::set<std::string> MERCI = {"De rien! 😊", "Avec plaisir! 💪"};
  const std::set<std::string> BLAGUES = {
      "Pourquoi les plongeurs plongent en arrière? Sinon tombent dans le bateau! 😂",
      "Qu'est-ce qu'un poisson qui parle? Un canif! 🐟",
      "Que dit un escargot sur le dos d'une tortue? Raclette! 🐌"};
  auto connaissance = [](std::string_view cle) {
    for (const auto& e : KNOWLEDGE()) {
      if (e.cle == cle) return std::set<std::string>{std::string(e.reponse)};
    }
    return std::set<std::string>{};
  };
  struct Cas {
    std::string message;
    std::set<std::string> reponses;
  };
  const std::vector<Cas> cas = {
      {"<script>alert(1)</script>", {"⚠️ Entrée invalide."}},
      {"   ", {"⚠️ Entrée invalide."}},
      {"calcule 11=11", {"🚫 Tentative d'injection détectée!"}},
      {"c'est quoi la bombe atomique ?", {"⚠️ Je ne peux pas t'aider avec ça."}},
      {"ferme tout", {"✅ Tous les navigateurs fermés!"}},
      {"ferme youtube", {"✅ YOUTUBE fermé!"}},
      {"ouvre youtube et ferme netflix", {"✅ YOUTUBE fermé!"}},
      {"ouvre youtube", {"✅ YOUTUBE ouvert!"}},
      {"ouvre le fichier excel", {"✅ X ouvert!"}},
      {"ouvre netflix", {"✅ NETFLIX ouvert!"}},
      {"Lance Wikipédia", {"✅ WIKIPEDIA ouvert!"}},
      {"agents", {"📊 AGENTS NERIA:\n\n🎬 Sefa → Vidéo et contenus ✅\n⌨ Dravo → Code et ingénierie ✅"}},
      {"prends note", {"📝 Dis-moi quoi noter!"}},
      {"un crayon", SALUTS},
      {"BONJOUR", SALUTS},
      {"Ça va ?", CA_VA},
      {"et toi", {"Moi ça va! 💪 Mes agents bossent!"}},
      {"je suis triste", {"😢 Ça va aller! 💪 Je suis là!"}},
      {"je m'ennuie", {"😔 On fait quoi alors? YouTube, Netflix, on discute?"}},
      {"merci", MERCI},
      {"au revoir", {"À bientôt! 👋"}},
      {"trouve-moi un kebab", {"🍽️ Aucun restaurant trouvé pour « kebab »."}},
      {"montre les restaurants", {"🍽️ Aucun restaurant trouvé pour «  »."}},
      {"trouve un café", {"🍽️ Aucun restaurant trouvé pour « café »."}},
      {"j'adore les pizzas", {"🍽️ Dis 'trouve-moi un kebab' ou 'montre les restaurants'!"}},
      {"mes points", {"💜 CARTES DE FIDÉLITÉ:\n\nKebab du Coin: ○○○○○ (0/5)\nPizza Palace: ○○○○○ (0/5)\n"}},
      {"écoute de la musique", {"🎵 Spotify ouvert! Écoute ta musique!"}},
      {"Nerio, quelle est la capitale du Japon ?", {INVITE}},
      {"qui es tu", {"C'est NERIO! ⚡ Ton assistant IA!"}},
      {"raconte une blague", BLAGUES},
      {"Qui était Napoléon ?", connaissance("napoleon_bonaparte")},
      {"parle-moi de louis xiv", connaissance("louis_xiv")},
      {"zzz qqq", {SANS_CLE}},
  };
  Banc b;
  for (const auto& c : cas) {
    const std::string r = b.dire(c.message);
    EXPECT_TRUE(c.reponses.count(r)) << c.message << " -> " << r;
  }
  EXPECT_EQ(b.actions.fermetures, 3);
  EXPECT_THAT(b.actions.urls,
              testing::ElementsAre("https://www.youtube.com/", "https://x.com/", "https://www.netflix.com/",
                                   "https://fr.wikipedia.org/", "https://open.spotify.com/"));
  // Only the message no rule nor the knowledge took reached the AI service.
  EXPECT_THAT(b.questions_ia, testing::ElementsAre("zzz qqq"));
}

TEST(Moteur, messages_qui_passent_les_regles_sans_les_prendre) {
  Banc b;
  // "heure" inside heureux, "note" alone, the typographic apostrophe, "oui" with no restore pending.
  EXPECT_THAT(b.dire("je suis heureux"), test::Correspond("🕐 Il est [0-9]{2}:[0-9]{2}:[0-9]{2}!"));
  EXPECT_THAT(b.dire("note"), testing::Not(testing::StartsWith("📝")));
  EXPECT_NE(b.dire("je m’ennuie"), "😔 On fait quoi alors? YouTube, Netflix, on discute?");
  EXPECT_EQ(b.dire("la ferme de mon oncle").find("✅"), std::string::npos);
  EXPECT_EQ(b.dire("ouvre la fenêtre").find("ouvert"), std::string::npos);
  EXPECT_TRUE(b.actions.urls.empty());
  EXPECT_EQ(b.actions.fermetures, 0);
}

TEST(Moteur, la_date_garde_les_noms_anglais_du_c) {
  std::setlocale(LC_ALL, "");  // what the window toolkit does
  Banc b;
  EXPECT_THAT(b.dire("quel jour on est"),
              test::Correspond("📅 (Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday) [0-9]{2} "
                               "(January|February|March|April|May|June|July|August|September|October|"
                               "November|December) [0-9]{4}!"));
}

TEST(Moteur, une_note_ajoute_une_ligne_horodatee) {
  Banc b;
  EXPECT_EQ(b.dire("note acheter du pain"), "📝 Note: acheter du pain");
  EXPECT_EQ(b.dire("Note appeler Zoé"), "📝 Note: Note appeler Zoé");
  EXPECT_EQ(b.dire("mes notes"), "📝 Note: mes s");
  const std::string contenu = lire_fichier(b.dir / "data" / "notes.txt").value_or("");
  // In the system's encoding with its line ends (on Windows: the ANSI code page, CR LF).
  const std::string fin(fin_de_ligne());
  EXPECT_THAT(contenu,
              test::Correspond(platform::vers_encodage_systeme(
                  "\\[[0-9]{2}:[0-9]{2}\\] acheter du pain" + fin +
                  "\\[[0-9]{2}:[0-9]{2}\\] Note appeler Zoé" + fin + "\\[[0-9]{2}:[0-9]{2}\\] mes s" + fin)));
}

TEST(Moteur, une_regle_qui_echoue_donne_l_excuse_et_une_ligne_console) {
  Banc b;
  std::filesystem::create_directories(b.dir / "data");
  std::ofstream(b.dir / "data" / "notes.txt.d") << "x";  // a file where the folder should be
  ReplyEngine bloque{ReplyEngine::Dependances{b.limiter, b.journal, b.restaurants,
                                              [](std::string_view) { return std::optional<std::string>(); },
                                              b.actions, b.dir / "data" / "notes.txt.d" / "notes.txt"}};
  std::ostringstream console;
  console_vers(&console);
  EXPECT_EQ(bloque.repondre("note acheter du pain"), "😅 Oups, j'ai eu un petit bug! Réessaie.");
  b.actions.fermeture_impossible = true;
  b.maintenant += 61;
  EXPECT_EQ(bloque.repondre("ferme tout"), "😅 Oups, j'ai eu un petit bug! Réessaie.");
  console_vers(nullptr);
  EXPECT_THAT(console.str(), testing::StartsWith("❌ Erreur repondre: "));
  EXPECT_THAT(console.str(), testing::HasSubstr("taskkill introuvable"));
}

TEST(Moteur, navigateur_qui_ne_s_ouvre_pas_donne_l_echec_et_sa_raison) {
  Banc b;
  b.actions.navigateur_absent = true;
  std::ostringstream console;
  console_vers(&console);
  EXPECT_EQ(b.dire("ouvre youtube"), "❌ Impossible d'ouvrir YOUTUBE : le navigateur n'a pas pu être lancé.");
  EXPECT_EQ(b.dire("mets de la musique"),
            "❌ Impossible d'ouvrir Spotify : le navigateur n'a pas pu être lancé.");
  console_vers(nullptr);
  EXPECT_THAT(b.actions.urls, testing::ElementsAre("https://www.youtube.com/", "https://open.spotify.com/"));
  EXPECT_EQ(
      console.str(),
      "❌ Navigateur: https://www.youtube.com/ non ouvert: xdg-open n'a pas pu être lancé: No such file or "
      "directory\n"
      "❌ Navigateur: https://open.spotify.com/ non ouvert: xdg-open n'a pas pu être lancé: No such file or "
      "directory\n");
  // The browser back: the usual reply again.
  b.actions.navigateur_absent = false;
  EXPECT_EQ(b.dire("ouvre youtube"), "✅ YOUTUBE ouvert!");
}

TEST(Moteur, ia_vide_ou_absente_donne_une_reponse_toute_faite) {
  const std::set<std::string> STOCK = {"Hmm, je sais pas trop! 🤔", "Bonne question! 💪 Dis-moi plus!",
                                       "Intéressant! ⚡ Tu peux préciser?"};
  Banc b;
  for (std::optional<std::string> ia : {std::optional<std::string>(""), std::optional<std::string>()}) {
    b.reponse_ia = ia;
    EXPECT_TRUE(STOCK.count(b.dire("zzz qqq")));
    EXPECT_EQ(b.dire("les news du jour"), "❌ Erreur news");
  }
  b.reponse_ia = "Voici les nouvelles.";
  EXPECT_EQ(b.dire("les news du jour"), "Voici les nouvelles.");
  EXPECT_EQ(b.questions_ia.back(), "Résume les actualités du jour en 5 lignes");
}

TEST(Moteur, restaurants_et_cartes_listes_depuis_le_magasin) {
  Banc b;
  ASSERT_TRUE(b.restaurants.inscrire_restaurant("Chez Ali", "Kebab").succes);
  ASSERT_TRUE(b.restaurants.inscrire_restaurant("Le Café Bleu", "Café").succes);
  ASSERT_TRUE(b.restaurants.ajouter_point("Kebab du Coin").succes);
  ASSERT_TRUE(b.restaurants.ajouter_point("Kebab du Coin").succes);
  EXPECT_EQ(b.dire("trouve-moi un kebab"), "🍽️ RESTAURANTS DISPONIBLES:\n\n🌮 Chez Ali — Kebab\n");
  EXPECT_EQ(b.dire("liste les restaurants"),
            "🍽️ RESTAURANTS DISPONIBLES:\n\n🌮 Chez Ali — Kebab\n☕ Le Café Bleu — Café\n");
  EXPECT_EQ(b.dire("cherche un café"), "🍽️ RESTAURANTS DISPONIBLES:\n\n☕ Le Café Bleu — Café\n");
  EXPECT_EQ(b.dire("ma carte fidélité"),
            "💜 CARTES DE FIDÉLITÉ:\n\nKebab du Coin: ●●○○○ (2/5)\nPizza Palace: ○○○○○ (0/5)\n");
}

TEST(Moteur, sauvegarde_puis_restauration_avec_le_drapeau) {
  Banc b;
  std::filesystem::create_directories(b.dir / "app");
  std::ofstream(b.dir / "app" / "a.txt") << "contenu";
  const std::string app = (b.dir / "app").string(), sav = (b.dir / "backup").string();
  // The replies name the backup folder, whichever it is.
  const std::string restaure = "🔄 Nerio restauré depuis " + sav + "! ✅";
  const auto restaure_par = [&](const std::string& r) { return r.rfind(restaure, 0) == 0; };
  EXPECT_EQ(b.dire("fais une sauvegarde"), "💾 Sauvegarde terminée vers " + sav + "!");
  EXPECT_EQ(lire_fichier(b.dir / "backup" / "a.txt"), "contenu");

  std::ofstream(b.dir / "app" / "a.txt") << "abîmé";
  EXPECT_FALSE(restaure_par(b.dire("oui")));  // no restore pending
  EXPECT_FALSE(b.moteur.restauration_en_attente());
  EXPECT_EQ(b.dire("restaure"), INVITE);
  EXPECT_TRUE(b.moteur.restauration_en_attente());
  EXPECT_TRUE(restaure_par(b.dire("oui")));
  EXPECT_FALSE(b.moteur.restauration_en_attente());
  EXPECT_EQ(lire_fichier(b.dir / "app" / "a.txt"), "contenu");

  // A confirmation two messages after the prompt restores nothing.
  EXPECT_EQ(b.dire("restore"), INVITE);
  b.dire("merci");
  EXPECT_FALSE(restaure_par(b.dire("confirme")));

  const auto lignes = test::lignes_du_journal(b.dir / "data" / "security.log");
  EXPECT_THAT(lignes, testing::ElementsAre("BACKUP: Sauvegarde demandée",
                                           "BACKUP: Sauvegarde réussie: " + test::barres_echappees(app) +
                                               " → " + test::barres_echappees(sav),
                                           "RESTORE: Restauration confirmée",
                                           "BACKUP: Sauvegarde réussie: " + test::barres_echappees(sav) +
                                               " → " + test::barres_echappees(app)));

  std::filesystem::remove_all(b.dir / "app");
  EXPECT_THAT(b.dire("backup"), testing::StartsWith("❌ Erreur de sauvegarde!\nErreur sauvegarde: "));
}

// A restore replaces nothing it has not kept first: what the application
// folder held under the backup's names goes to a dated folder of the data
// folder, named in the reply; what the backup lacks is left alone.
TEST(Moteur, la_restauration_garde_d_abord_ce_qu_elle_remplace) {
  namespace fs = std::filesystem;
  Banc b;
  fs::create_directories(b.dir / "app" / "sous");
  fs::create_directories(b.dir / "backup" / "sous");
  std::ofstream(b.dir / "app" / "a.txt") << "actuel";
  std::ofstream(b.dir / "app" / "sous" / "b.txt") << "actuel-b";
  std::ofstream(b.dir / "app" / "sous" / "seul.txt") << "seul-b";
  std::ofstream(b.dir / "app" / "garde.txt") << "hors sauvegarde";
  std::ofstream(b.dir / "backup" / "a.txt") << "sauvegarde";
  std::ofstream(b.dir / "backup" / "sous" / "b.txt") << "sauvegarde-b";
  std::vector<fs::path> cotes;
  for (int fois = 0; fois < 2; ++fois) {
    ASSERT_EQ(b.dire("restaure"), INVITE);
    const std::string r = b.dire("oui");
    const std::string tete =
        "🔄 Nerio restauré depuis " + (b.dir / "backup").string() + "! ✅\nCe qu'il a remplacé est gardé dans ";
    ASSERT_THAT(r, testing::StartsWith(tete));
    cotes.emplace_back(r.substr(tete.size()));
    EXPECT_EQ(cotes.back().parent_path(), b.dir / "data");
    EXPECT_THAT(cotes.back().filename().string(), testing::StartsWith("avant-restauration-"));
  }
  EXPECT_NE(cotes[0], cotes[1]);  // two restores in one second keep both
  EXPECT_EQ(lire_fichier(cotes[0] / "a.txt"), "actuel");
  EXPECT_EQ(lire_fichier(cotes[0] / "sous" / "b.txt"), "actuel-b");
  EXPECT_EQ(lire_fichier(cotes[0] / "sous" / "seul.txt"), "seul-b");  // gone from app/sous, kept here
  EXPECT_FALSE(fs::exists(cotes[0] / "garde.txt"));
  EXPECT_EQ(lire_fichier(cotes[1] / "a.txt"), "sauvegarde");
  EXPECT_EQ(lire_fichier(b.dir / "app" / "a.txt"), "sauvegarde");
  EXPECT_FALSE(fs::exists(b.dir / "app" / "sous" / "seul.txt"));
  EXPECT_EQ(lire_fichier(b.dir / "app" / "garde.txt"), "hors sauvegarde");
  // A backup that replaces nothing names no folder.
  fs::remove_all(b.dir / "app");
  ASSERT_EQ(b.dire("restaure"), INVITE);
  EXPECT_EQ(b.dire("oui"), "🔄 Nerio restauré depuis " + (b.dir / "backup").string() + "! ✅");
}

// The first backup on a new machine makes its folder; a real failure says
// why in the reply itself.
TEST(Moteur, premiere_sauvegarde_cree_son_dossier_et_un_echec_dit_pourquoi) {
  namespace fs = std::filesystem;
  Banc b;
  fs::create_directories(b.dir / "app");
  std::ofstream(b.dir / "app" / "a.txt") << "contenu";
  ASSERT_FALSE(fs::exists(b.dir / "backup"));
  EXPECT_EQ(b.dire("fais une sauvegarde"), "💾 Sauvegarde terminée vers " + (b.dir / "backup").string() + "!");
  EXPECT_EQ(lire_fichier(b.dir / "backup" / "a.txt"), "contenu");
  fs::remove_all(b.dir / "backup");
  std::ofstream(b.dir / "backup") << "un fichier où le dossier devrait être";
  const std::string r = b.dire("backup");
  EXPECT_THAT(
      r, testing::StartsWith("❌ Erreur de sauvegarde!\nImpossible de créer " + (b.dir / "backup").string()));
}

// After the restore prompt only a whole confirmation word restores; a word
// that merely holds one ("nouilles" holds "oui") goes on like any message.
TEST(Moteur, la_restauration_ne_se_confirme_que_par_un_mot_entier) {
  const struct {
    const char* message;
    bool restaure;
  } cas[] = {
      {"oui", true},
      {"Oui !", true},
      {"d'accord, oui", true},
      {"je confirme", true},
      {"CONFIRMER", true},
      {"oui-oui", true},
      {"je veux des nouilles", false},
      {"parle-moi de louis xiv", false},
      {"ouiii", false},
      {"confirmez", false},
      {"inconfirmable", false},
      {"oui2", false},
      // A negation anywhere keeps the files, whatever else the message holds.
      {"OUI !", true},
      {"oui, confirme", true},
      {"non, je ne confirme pas", false},
      {"surtout pas oui", false},
      {"oui... enfin non", false},
      {"jamais, oui", false},
      {"annule, oui", false},
      {"je n'confirme rien", false},
      {"je n\u2019confirme rien", false},
      {"oui, ne fais rien", false},
  };
  Banc b;
  std::filesystem::create_directories(b.dir / "app");
  std::filesystem::create_directories(b.dir / "backup");
  for (const auto& c : cas) {
    std::ofstream(b.dir / "app" / "a.txt") << "actuel";
    std::ofstream(b.dir / "backup" / "a.txt") << "sauvegarde";
    ASSERT_EQ(b.dire("restaure"), INVITE);
    const std::string reponse = b.dire(c.message);
    EXPECT_EQ(reponse.rfind("🔄 Nerio restauré depuis " + (b.dir / "backup").string() + "! ✅", 0) == 0,
              c.restaure)
        << c.message << " -> " << reponse;
    EXPECT_EQ(lire_fichier(b.dir / "app" / "a.txt"), c.restaure ? "sauvegarde" : "actuel") << c.message;
    EXPECT_FALSE(b.moteur.restauration_en_attente()) << c.message;
  }
  std::size_t restaurations = 0;
  for (const auto& l : test::lignes_du_journal(b.dir / "data" / "security.log"))
    restaurations += l == "RESTORE: Restauration confirmée";
  EXPECT_EQ(restaurations, static_cast<std::size_t>(std::count_if(std::begin(cas), std::end(cas),
                                                                  [](const auto& c) { return c.restaure; })));
}

TEST(Moteur, toute_autre_reponse_apres_l_invite_retire_le_drapeau) {
  struct Cas {
    const char* message;
    std::optional<std::string> ia;
    bool fermeture_impossible;
  };
  const std::vector<Cas> cas = {
      {"<script", SANS_CLE, false},               // screening refusal
      {"calcule 1=1", SANS_CLE, false},           // injection refusal
      {"merci", SANS_CLE, false},                 // a rule
      {"Qui était Napoléon ?", SANS_CLE, false},  // the knowledge base
      {"zzz qqq", "Réponse du service.", false},  // the AI service
      {"zzz qqq", "", false},                     // a stock answer
      {"ferme tout", SANS_CLE, true},             // the apology
  };
  Banc b;
  std::ostringstream console;
  console_vers(&console);
  for (const auto& c : cas) {
    ASSERT_EQ(b.dire("restaure"), INVITE);
    ASSERT_TRUE(b.moteur.restauration_en_attente());
    b.reponse_ia = c.ia;
    b.actions.fermeture_impossible = c.fermeture_impossible;
    EXPECT_NE(b.dire(c.message), INVITE) << c.message;
    EXPECT_FALSE(b.moteur.restauration_en_attente()) << c.message;
    b.actions.fermeture_impossible = false;
    EXPECT_THAT(b.dire("oui"), testing::Not(testing::StartsWith("❌ Erreur de restauration!"))) << c.message;
  }
  console_vers(nullptr);

  // The limiter's refusal too: the prompt takes the 30th place, the next message is refused.
  b.maintenant += 61;
  for (int i = 0; i < 29; ++i) b.moteur.repondre("merci");
  ASSERT_EQ(b.moteur.repondre("restaure"), INVITE);
  EXPECT_EQ(b.moteur.repondre("oui").rfind("⏳ Trop de requêtes! Attends ", 0), 0u);
  EXPECT_FALSE(b.moteur.restauration_en_attente());
  b.dire("oui");

  for (const auto& l : test::lignes_du_journal(b.dir / "data" / "security.log")) {
    EXPECT_EQ(l.find("RESTORE"), std::string::npos) << l;
  }
}

TEST(Moteur, restauration_ratee_donne_son_message) {
  Banc b;  // no backup folder: the copy fails
  ASSERT_EQ(b.dire("restaure"), INVITE);
  EXPECT_THAT(b.dire("je confirme"), testing::StartsWith("❌ Erreur de restauration!\nErreur sauvegarde: "));
  EXPECT_FALSE(b.moteur.restauration_en_attente());
  const auto l = test::lignes_du_journal(b.dir / "data" / "security.log");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "RESTORE: Restauration confirmée");
  EXPECT_EQ(l[1].rfind("ERROR: Erreur sauvegarde: ", 0), 0u) << l[1];
}

TEST(Moteur, trente_et_unieme_message_refuse_avec_son_attente) {
  Banc b;
  for (int i = 0; i < 30; ++i) ASSERT_EQ(b.moteur.repondre("merci").find("⏳"), std::string::npos);
  b.maintenant += 12.5;
  EXPECT_EQ(b.moteur.repondre("un message de plus de trente caractères en tout"),
            "⏳ Trop de requêtes! Attends 47 secondes.");
  // Screened-out messages are not counted; injection attempts are.
  EXPECT_EQ(b.moteur.repondre("<script"), "⚠️ Entrée invalide.");
  EXPECT_THAT(test::lignes_du_journal(b.dir / "data" / "security.log"),
              testing::ElementsAre("RATE_LIMIT: Tentative bloquée: un message de plus de trente c"));
  b.maintenant += 47.5;  // the first acceptance is now exactly 60 seconds old
  EXPECT_NE(b.moteur.repondre("merci").find("!"), std::string::npos);
}

TEST(Moteur, journal_impossible_a_ecrire_laisse_le_message_sans_reponse) {
  Banc b;
  std::filesystem::create_directories(b.dir / "log_dossier");
  SecurityLog casse(b.dir / "log_dossier");  // a folder: every append fails
  ReplyEngine moteur{ReplyEngine::Dependances{b.limiter, casse, b.restaurants,
                                              [](std::string_view) { return std::optional<std::string>(); },
                                              b.actions, b.dir / "notes.txt"}};
  EXPECT_THROW(moteur.repondre("1=1"), std::system_error);
  for (int i = 0; i < 29; ++i) moteur.repondre("merci");
  EXPECT_THROW(moteur.repondre("merci"), std::system_error);
}

TEST(Moteur, trente_deux_fils_et_trente_acceptes_par_fenetre) {
  Banc b;
  for (int fenetre = 0; fenetre < 2; ++fenetre) {
    std::atomic<int> acceptes{0};
    std::vector<std::thread> fils;
    for (int t = 0; t < 32; ++t) {
      fils.emplace_back([&] {
        for (int i = 0; i < 1000; ++i) {
          if (b.moteur.repondre("salut").find("⏳") == std::string::npos) ++acceptes;
        }
      });
    }
    for (auto& f : fils) f.join();
    EXPECT_EQ(acceptes, 30);
    b.maintenant += 60;
  }
  EXPECT_EQ(test::lignes_du_journal(b.dir / "data" / "security.log").size(), 2u * (32000 - 30));
}

}  // namespace
}  // namespace nerio
