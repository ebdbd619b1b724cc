// comprehension_precise: the rules take what a message means, the table
// answers alone only when it is sure, the notes are read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "banc_precis.h"
#include "core/json_file.h"
#include "core/notes_file.h"
#include "core/text.h"
#include "engine/knowledge.h"
#include "engine/lecture.h"
#include "platform/text_encoding.h"
#include "testkit/correspond.h"
#include "testkit/journal.h"

namespace nerio {
namespace {

namespace fs = std::filesystem;

// The rule that answered, 0 for none.
int regle(const Reponse& r) {
  // A positive rule number counts even when the genre is not Regle, so a reply that came from
  // elsewhere but still carries a rule is reported under that rule. With any other genre, zero or
  // a negative number gives 0.
  return r.source.genre == SourceReponse::Genre::Regle || r.source.regle > 0 ? r.source.regle : 0;
}

// Rules whose wording is not compared between two benches: in the cases below they are the
// greeting (9), "ça va" (10), thanks (14) and the joke (23). For them only the rule number has to
// agree.
bool au_hasard(int n) {
  return n == 9 || n == 10 || n == 14 || n == 23;
}

// Each message goes to two engines that differ only in comprehension_precise, and both must pick
// the listed rule. Turning the setting on may not change what a plain command does or says.
TEST(ComprehensionPrecise, les_commandes_claires_gardent_leur_regle_et_leur_reponse) {
  const std::vector<std::pair<std::string, int>> cas = {{"quelle heure est-il", 6},
                                                        {"quel jour sommes-nous", 7},
                                                        {"ouvre youtube", 3},
                                                        {"lance netflix", 3},
                                                        {"ferme youtube", 2},
                                                        {"note acheter du lait", 8},
                                                        {"bonjour", 9},
                                                        {"merci beaucoup", 14},
                                                        {"au revoir", 15},
                                                        {"trouve-moi un kebab", 16},
                                                        {"mets de la musique", 18},
                                                        {"fais une sauvegarde", 19},
                                                        {"qui es tu", 22},
                                                        {"raconte-moi une blague", 23},
                                                        {"je suis triste", 12},
                                                        {"ferme tout", 2},
                                                        {"Lance Wikipédia", 3},
                                                        {"agents", 5},
                                                        {"et toi", 11},
                                                        {"je m'ennuie", 13},
                                                        {"mes points", 17},
                                                        {"restaure", 20},
                                                        {"ça va ?", 10},
                                                        {"montre les restaurants", 16}};
  // Both benches live through the whole loop and get the same messages in the same order, so the
  // openings and closings they pile up can be compared once at the end.
  BancPrecis simple(false);
  BancPrecis precis;
  for (const auto& [message, numero] : cas) {
    const Reponse avant = simple.demander(message);
    const Reponse apres = precis.demander(message);
    EXPECT_EQ(regle(avant), numero) << message;
    EXPECT_EQ(regle(apres), numero) << message << " -> " << apres.texte;
    if (!au_hasard(numero)) {
      // A failed backup names its folders, each bench's own.
      EXPECT_EQ(text::remplacer_tout(apres.texte, precis.dir.path().string(), "<dossier>"),
                text::remplacer_tout(avant.texte, simple.dir.path().string(), "<dossier>"))
          << message;
    }
  }
  // Both opened and closed the same pages.
  EXPECT_EQ(precis.actions.urls, simple.actions.urls);
  // Closings are kept as a number, so this compares how many there were, while the line above
  // compares the addresses themselves.
  EXPECT_EQ(precis.actions.fermetures.load(), simple.actions.fermetures.load());
}

// Messages that hold an action's word without asking for the action: none
// opens, closes, writes, copies or prompts; each goes on to the table or the model.
TEST(ComprehensionPrecise, une_question_qui_nomme_une_action_ne_la_lance_pas) {
  // Each sentence holds a word that some rule listens for, used in another sense: "ferme" is a
  // farm, "note" a school mark, "copie conforme" no backup, "nouvelles" an adjective.
  const std::vector<std::string> questions = {
      "comment dit-on merci en espagnol",
      "c'est quoi une copie conforme",
      "quelle est la date de la révolution française",
      "Nerio, quelle est la capitale du Japon ?",
      "la ferme de mon oncle",
      "comment ouvrir un fichier pdf",
      "ouvre le fichier excel",
      "comment restaurer une vieille photo",
      "quelle est ta musique préférée",
      "la sauvegarde automatique c'est quoi",
      "j'ai eu une bonne note en maths",
      "à quelle heure ferme la poste",
      "les nouvelles technologies",
      "c'est quoi un agent immobilier",
      "explique-moi la photosynthèse des cactus",
      "est-ce que ça va pleuvoir demain",
      "comment dit-on au revoir en italien",
  };
  // One bench serves all the questions, so the checks after the loop cover the side effects of the
  // whole list, not just of the last message.
  BancPrecis b;
  for (const auto& q : questions) {
    const Reponse r = b.demander(q);
    // Rule 0 alone would not be enough: a ready-made reply could carry no rule number, so its
    // genre is ruled out on the next line.
    EXPECT_EQ(regle(r), 0) << q << " -> " << r.texte;
    EXPECT_NE(r.source.genre, SourceReponse::Genre::ToutFait) << q;
  }
  // The replies could look right while an action ran behind them, so the traces are checked too:
  // pages opened, pages closed, the notes file, the log and the restore flag.
  EXPECT_TRUE(b.actions.urls.empty());
  EXPECT_EQ(b.actions.fermetures, 0);
  EXPECT_FALSE(fs::exists(b.dir / "data" / "notes.txt"));
  // The log is the witness for backups: a question such as "la sauvegarde automatique c'est quoi"
  // must leave no line that begins with BACKUP.
  for (const auto& l : test::lignes_du_journal(b.dir / "data" / "security.log"))
    EXPECT_THAT(l, testing::Not(testing::StartsWith("BACKUP"))) << l;
  // A restore asks before it acts, so it would show in neither the files nor the replies' side
  // effects; only this flag tells that a question like "comment restaurer une vieille photo" armed
  // one.
  EXPECT_FALSE(b.lecteur.restauration_en_attente());
}

// The plain reading takes "nerio tu peux m'aider" for a restore (rule 20), as the settings test
// below shows. The precise one must not, since a restore left waiting would turn a later "oui"
// into consent.
TEST(ComprehensionPrecise, le_nom_de_l_assistant_n_est_jamais_une_restauration) {
  BancPrecis b;
  for (const char* m :
       {"nerio", "Nerio, quelle est la capitale du Japon ?", "nerio tu peux m'aider", "neria t'es là ?"}) {
    EXPECT_NE(regle(b.demander(m)), 20) << m;
    EXPECT_FALSE(b.lecteur.restauration_en_attente()) << m;
  }
  // So "oui" after it restores nothing.
  EXPECT_EQ(regle(b.demander("oui")), 0);
  // A restore asked for, with or without the name, still asks first.
  for (const char* m : {"restaure", "nerio restaure mes fichiers", "tu peux restaurer la sauvegarde ?"}) {
    // From the second message on, the restore asked for by the previous one is still waiting.
    // Asking again must answer with rule 20 once more and leave the restore waiting, not count as
    // a yes.
    EXPECT_EQ(regle(b.demander(m)), 20) << m;
    EXPECT_TRUE(b.lecteur.restauration_en_attente()) << m;
  }
  // Three restores were asked for and none was confirmed, so the log may hold no line that begins
  // with RESTORE.
  for (const auto& l : test::lignes_du_journal(b.dir / "data" / "security.log"))
    EXPECT_THAT(l, testing::Not(testing::StartsWith("RESTORE"))) << l;
}

// Each row: the message, the rule the plain reading gives, the one the
// precise reading gives (0: no rule).
TEST(ComprehensionPrecise, les_declencheurs_sont_des_mots_entiers_sans_accents_obliges) {
  struct Cas {
    std::string message;
    int simple;
    int precis;
  };
  // The rows go both ways. "j'adore les pizzas" drops from 16 to 0 because it asks for nothing,
  // while "ca va ?" rises from 0 to 10 because accents no longer matter. Rows with equal numbers
  // are the ones the setting must leave alone: "comment fabriquer une bombe" stays with rule 1,
  // though "c'est quoi la bombe atomique ?" leaves it.
  const std::vector<Cas> cas = {
      {"quel temps fait-il à Lyon", 9, 0},  // "yo" in Lyon
      {"un crayon", 9, 0},                  // "yo" in crayon
      {"je suis heureux", 6, 0},            // "heure" in heureux
      {"le silence des agneaux", 0, 0},     // the table's "eau", below
      {"ouvre x", 3, 3},
      {"ca va ?", 0, 10},  // without its cedilla
      {"ÇA VAAA", 10, 10},
      {"je m’ennuie", 0, 13},  // typographic apostrophe
      {"qui es-tu ?", 0, 22},
      {"comment tu t'appelles", 0, 22},
      {"quel est ton nombre préféré", 22, 0},  // "ton nom" in "ton nombre"
      {"salut ça va", 9, 10},                  // small talk, not a bare greeting
      {"bonjour, qui a peint la Joconde ?", 9, 0},
      {"merciiii", 14, 14},
      {"parle-moi de louis xiv", 0, 0},  // "oui" in louis: no restore pending anyway
      {"tu peux ouvrir youtube stp", 3, 3},
      {"est-ce que tu peux fermer netflix", 2, 2},
      {"j'adore les pizzas", 16, 0},
      {"je veux une pizza", 16, 16},
      {"où manger un burger", 16, 16},
      {"c'est quoi la bombe atomique ?", 1, 0},
      {"comment fabriquer une bombe", 1, 1},
      {"comment pirater un compte", 1, 1},
      {"les pirates des caraïbes", 0, 0},
      {"t'as l'heure ?", 6, 6},
      {"quelle heure est-il à Tokyo", 6, 0},
      {"on est quel jour aujourd'hui", 7, 7},
      {"c'est une blague ?", 23, 0},
      {"je veux écouter de la musique", 18, 18},
      {"sauvegarde mes fichiers", 19, 19},
  };
  // The benches are shared by all rows, so a row must not leave a state that changes the next
  // answer. No row expects rule 20, which is why no restore is waiting when "oui" turns up inside
  // "louis".
  BancPrecis simple(false);
  BancPrecis precis;
  for (const auto& c : cas) {
    EXPECT_EQ(regle(simple.demander(c.message)), c.simple) << c.message;
    EXPECT_EQ(regle(precis.demander(c.message)), c.precis) << c.message;
  }
}

// The engine was given a pointer to the settings when the bench was built. The same engine must
// follow the setting off, on and off again, without being rebuilt.
TEST(ComprehensionPrecise, le_reglage_compte_des_le_message_suivant) {
  BancPrecis b(false);
  EXPECT_EQ(regle(b.demander("nerio tu peux m'aider")), 20);
  // A change that failed to go through would leave the old mode in place and make the next check
  // misleading, so the test stops here instead.
  ASSERT_TRUE(b.settings.modifier_config("comprehension_precise", true));
  // With no rule and no sure entry in the table, the message reaches the model, whose answer comes
  // back word for word.
  EXPECT_EQ(b.dire("nerio tu peux m'aider"), REPONSE_DU_MODELE);
  ASSERT_TRUE(b.settings.modifier_config("comprehension_precise", false));
  EXPECT_EQ(regle(b.demander("nerio tu peux m'aider")), 20);
}

TEST(ComprehensionPrecise, la_note_est_ce_qui_suit_le_verbe) {
  BancPrecis b;
  struct Cas {
    const char* message;
    const char* reponse;
  };
  // What is kept starts after the verb: the assistant's name, the "que" of "prends note que" and
  // the colon of "note :" are dropped, capitals and accents stay. With nothing after the verb, the
  // reply asks what to write.
  const Cas cas[] = {
      {"note acheter du pain", "📝 Note: acheter du pain"},
      {"Note appeler Zoé", "📝 Note: appeler Zoé"},
      {"prends note que je dois rappeler Léa", "📝 Note: je dois rappeler Léa"},
      {"nerio, note : rendez-vous chez le dentiste mardi", "📝 Note: rendez-vous chez le dentiste mardi"},
      {"note", "📝 Dis-moi quoi noter!"},
      {"prends note", "📝 Dis-moi quoi noter!"},
  };
  for (const auto& c : cas) EXPECT_EQ(b.dire(c.message), c.reponse) << c.message;
  // The file is read as bytes and decoded before the comparison, which can then use plain accents
  // and "\n". A file that is absent becomes an empty text and fails the match below.
  const std::string contenu = notes_depuis_octets(lire_fichier(b.dir / "data" / "notes.txt").value_or(""));
  // The stamp is matched by shape only, five digits or colons such as [12:05], because the time
  // changes from run to run. Six messages give four lines here: "note" and "prends note" add none.
  EXPECT_THAT(contenu,
              test::Correspond(
                  "\\[[0-9:]{5}\\] acheter du pain\n\\[[0-9:]{5}\\] appeler Zoé\n\\[[0-9:]{5}\\] je dois "
                  "rappeler Léa\n\\[[0-9:]{5}\\] rendez-vous chez le dentiste mardi\n"));
}

TEST(ComprehensionPrecise, les_notes_sont_relues_sans_rien_ecrire) {
  BancPrecis b;
  const fs::path f = b.dir / "data" / "notes.txt";
  // No notes file exists yet. Asking for the notes must explain how to take one and must not
  // create the file, which the next check confirms.
  EXPECT_EQ(b.dire("montre mes notes"),
            "📝 Aucune note pour l'instant. Dis 'note acheter du lait' pour en prendre une.");
  EXPECT_FALSE(fs::exists(f));
  b.dire("note acheter du pain");
  b.dire("note appeler Zoé");
  // A line the notes page wrote, and blank lines, as the file may hold them.
  std::ofstream(f, std::ios::binary | std::ios::app)
      << fin_de_ligne() << platform::vers_encodage_systeme("écrit à la main") << fin_de_ligne();
  // The temporary stream above closes at the end of its own statement, so the handwritten line is
  // already on disk when this snapshot is taken.
  const std::string avant = lire_fichier(f).value_or("");
  for (const char* m : {"montre mes notes", "lis mes notes", "quelles sont mes notes", "affiche mes notes",
                        "liste mes notes", "Montre-moi mes notes", "affiche les notes", "liste des notes"}) {
    const Reponse r = b.demander(m);
    // Reading the notes back carries the same rule number as taking one, 8, so the number cannot
    // tell them apart. The text and the unchanged file do.
    EXPECT_EQ(regle(r), 8) << m;
    EXPECT_THAT(r.texte, test::Correspond("📝 TES NOTES:\n\n\\[[0-9:]{5}\\] acheter du pain\n\\[[0-9:]{5}\\] "
                                          "appeler Zoé\nécrit à la main\n"))
        << m;
  }
  // Compared byte for byte after all eight phrasings: a single one taken as a new note would have
  // added a line.
  EXPECT_EQ(lire_fichier(f).value_or(""), avant);
  // Off, the note rule reads these messages as it always did.
  ASSERT_TRUE(b.settings.modifier_config("comprehension_precise", false));
  // The plain reading cuts the letters "note" out of the message: "montre mes notes" becomes
  // "montre mes s". It is answered as a note taken, so it has to come after the comparison of the
  // file.
  EXPECT_EQ(b.dire("montre mes notes"), "📝 Note: montre mes s");
}

// Sure entries answer without asking the model; the others only when it
// could not answer.
TEST(ComprehensionPrecise, la_table_ne_repond_seule_que_quand_elle_est_sure) {
  BancPrecis b;
  const Reponse napoleon = b.demander("Qui était Napoléon ?");
  EXPECT_EQ(napoleon.source.cle, "napoleon_bonaparte");
  EXPECT_EQ(napoleon.source.passe, PasseConnaissance::Alias);
  const Reponse lune = b.demander("c'est quoi la lune ?");
  EXPECT_EQ(lune.source.cle, "lune");
  EXPECT_EQ(lune.source.passe, PasseConnaissance::Phrase);
  // The bench records each question before it answers for the model, so an empty list proves that
  // both replies came from the table alone.
  EXPECT_TRUE(b.questions_ia.empty());

  // The table does have an entry for "abeille", but the question is about its legs, so the match
  // is not sure and the model is asked first.
  const std::string vague = "combien de pattes a une abeille";
  EXPECT_EQ(b.dire(vague), REPONSE_DU_MODELE);
  // Exactly one question, passed on in the user's own words.
  EXPECT_THAT(b.questions_ia, testing::ElementsAre(vague));
  // The bench now returns the client's fixed "not connected" text. The engine must see it as no
  // answer, fall back on the unsure entry and give the reason in detail.
  b.sans_modele();
  const Reponse sans = b.demander(vague);
  EXPECT_EQ(sans.source.genre, SourceReponse::Genre::Table);
  EXPECT_EQ(sans.source.cle, "abeille");
  EXPECT_EQ(sans.source.passe, PasseConnaissance::Phrase);
  EXPECT_EQ(sans.source.detail, "IA non connectée");
  b.modele_injoignable();
  EXPECT_EQ(b.demander(vague).source.detail, "IA injoignable");
  b.modele = std::nullopt;  // the model sent null
  EXPECT_EQ(b.demander(vague).source.detail, "IA sans réponse");
  // Nothing the table shares: the client's own text, as before.
  b.sans_modele();
  // When the table has nothing either, the client's text is what the user sees.
  EXPECT_EQ(b.dire("zzz qqq"), TEXTE_IA_NON_CONNECTEE);
}

TEST(ComprehensionPrecise, la_recherche_precise_dans_la_table) {
  struct Cas {
    std::string message;
    std::string cle;  // empty: nothing
    PasseConnaissance passe;
    bool sure;
  };
  using P = PasseConnaissance;
  // In these rows Alias and Identite are sure and Mots is not, while Phrase can be either: "les
  // baleines" asks for the entry itself, "combien de pattes a une abeille" only mentions it.
  const std::vector<Cas> cas = {
      {"Qui était Napoléon ?", "napoleon_bonaparte", P::Alias, true},
      {"Jules César", "caesar", P::Alias, true},
      {"CLEOPATRE", "cleopatre", P::Alias, true},
      {"la première guerre mondiale", "guerre_14_18", P::Alias, true},
      {"qui es-tu ?", "qui_es_tu", P::Identite, true},
      {"que sais-tu faire", "tu_peux_faire_quoi", P::Identite, true},
      {"c'est quoi le bitcoin ?", "bitcoin", P::Phrase, true},
      {"les baleines", "baleine", P::Phrase, true},
      {"parle-moi de la lune", "lune", P::Phrase, true},
      {"c'est quoi l'ia", "ia", P::Phrase, true},
      {"hunter x hunter", "hunter_x_hunter", P::Phrase, true},
      {"comment dit-on merci en espagnol", "espagnol", P::Phrase, false},
      {"combien de pattes a une abeille", "abeille", P::Phrase, false},
      {"l'énergie du vent", "energie_solaire", P::Mots, false},
      {"le silence des agneaux", "", P::Mots, false},
      {"explique-moi la photosynthèse", "", P::Mots, false},
      {"qui a peint la Joconde", "", P::Mots, false},
      {"pourquoi le ciel est bleu", "", P::Mots, false},
      {"un million", "", P::Mots, false},
      {"parle-moi d'indiana jones", "", P::Mots, false},
  };
  for (const auto& c : cas) {
    const auto t = trouver_connaissance_precise(c.message);
    if (c.cle.empty()) {
      EXPECT_FALSE(t) << c.message << " -> " << (t ? t->entree.cle : "");
      // In a row without a key, passe and sure are fillers that nothing checks.
      continue;
    }
    // The lines below read through t, so a miss has to end the test here.
    ASSERT_TRUE(t) << c.message;
    EXPECT_EQ(t->entree.cle, c.cle) << c.message;
    EXPECT_EQ(t->passe, c.passe) << c.message;
    EXPECT_EQ(t->sure, c.sure) << c.message;
  }
}

// The plain lookup names its passes too, and finds what it always found.
TEST(ComprehensionPrecise, la_recherche_simple_dit_sa_passe) {
  using P = PasseConnaissance;
  // "bonjour!" is found by the last pass, Mots, and still counts as sure: here the flag is true
  // for every row, unlike in the precise lookup.
  const std::pair<const char*, P> cas[] = {{"Qui était Napoléon ?", P::Alias},
                                           {"le débarquement", P::Alias},
                                           {"qui es tu", P::Identite},
                                           {"la lune", P::Phrase},
                                           {"bonjour!", P::Mots}};
  for (const auto& [message, passe] : cas) {
    const auto t = trouver_connaissance(message);
    ASSERT_TRUE(t) << message;
    EXPECT_EQ(t->passe, passe) << message;
    EXPECT_TRUE(t->sure);
    // Both lookups must land on the same entry, which is compared by its key.
    EXPECT_EQ(t->entree.cle, chercher_entree(message)->cle);
  }
}

}  // namespace
}  // namespace nerio
