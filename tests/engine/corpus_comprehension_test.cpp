// Everyday French messages, each with where a person would send it, run
// through the plain and the precise reading with a model that answers.
// Where: "r6" a rule, "r8 lire" the notes read back, "t:lune" the table's
// entry, "ia" the model, "min" the timers; "|" separates what would all do.
#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "banc_precis.h"

namespace nerio {
namespace {

// One row of the corpus. Both fields point at string literals, so rows cost nothing to copy and
// stay valid for the whole run.
struct Message {
  // Sent exactly as typed, with its capitals, missing accents and spelling slips, because coping
  // with those is part of what is measured.
  const char* texte;
  // The labels must be spelled as destination() builds them, with no spaces around "|", since
  // attendue() compares each piece whole. Their order does not matter: "ia|r16" accepts the same
  // replies as "r16|ia".
  const char* ou;
};

// Many rows come in pairs that share a word but not a destination: "ferme youtube" closes a site,
// while "la ferme de mon oncle a des vaches" belongs to the model. Keep both sides when editing,
// or a rule that fires on the word alone goes unnoticed. Rows are independent of each other, so
// their order is free. Each one weighs in the 95 % check: about twenty more rows allow one more
// miss.
const Message CORPUS[] = {
    // The time and the date.
    {"quelle heure est-il", "r6"},
    {"Quelle heure est-il ?", "r6"},
    {"il est quelle heure", "r6"},
    {"t'as l'heure ?", "r6"},
    {"QUELLE HEURE EST IL", "r6"},
    {"quel heure il est", "r6"},
    {"neria quelle heure est-il", "r6"},
    {"merci, et quelle heure est-il ?", "r6"},
    {"quel jour sommes-nous", "r7"},
    {"on est quel jour aujourd'hui ?", "r7"},
    {"c'est quoi la date d'aujourd'hui", "r7"},
    {"quelle heure est-il à New York", "ia"},
    {"à quelle heure ouvre la poste", "ia"},
    {"la date de naissance de Victor Hugo", "ia"},
    {"je suis heureux aujourd'hui", "ia"},
    // Sites, opened and closed.
    {"ouvre youtube", "r3"},
    {"lance netflix", "r3"},
    {"ouvre spotify stp", "r3"},
    {"tu peux ouvrir google ?", "r3"},
    {"Nerio, ouvre Wikipédia", "r3"},
    {"ouvre youtube.com", "r3"},
    {"lance disney+", "r3"},
    {"ouvre youtub", "r3"},
    {"mets netflix", "r3"},
    {"je veux regarder netflix", "r3"},
    {"salut, tu peux ouvrir youtube ?", "r3"},
    {"ferme youtube", "r2"},
    {"ferme tout", "r2"},
    {"ferme le navigateur", "r2"},
    {"ferme netflx", "r2"},
    {"comment ouvrir un fichier pdf", "ia"},
    {"la ferme de mon oncle a des vaches", "ia"},
    // Notes.
    {"note acheter du lait", "r8"},
    {"prends note : appeler le garagiste lundi", "r8"},
    {"note: rdv dentiste jeudi 14h", "r8"},
    {"montre mes notes", "r8 lire"},
    {"lis mes notes", "r8 lire"},
    {"quelles sont mes notes ?", "r8 lire"},
    {"qu'est-ce qu'une note de frais", "ia"},
    {"j'ai eu une bonne note en maths", "ia"},
    // Greetings, small talk, thanks, goodbyes.
    {"bonjour", "r9"},
    {"Bonjour Neria !", "r9"},
    {"salut Nerio", "r9"},
    {"hey nerio", "r9"},
    {"yo", "r9"},
    {"coucou", "r9|ia"},
    {"bonsoir", "r9|ia"},
    {"bonjoure", "r9|ia"},
    {"Nerio", "r9|ia"},
    {"ça va ?", "r10"},
    {"ca va", "r10"},
    {"comment tu vas ?", "r10"},
    {"tu vas bien ?", "r10"},
    {"slt sa va", "r10|r9|ia"},
    {"et toi ?", "r11"},
    {"je suis triste", "r12"},
    {"je suis trop triste aujourd'hui", "r12|ia"},
    {"jsuis triste", "r12|ia"},
    {"je m'ennuie", "r13"},
    {"je m’ennuie grave", "r13|ia"},
    {"merci", "r14"},
    {"merci beaucoup", "r14"},
    {"ok merci Nerio", "r14"},
    {"merçi", "r14"},
    {"au revoir", "r15"},
    {"bye", "r15"},
    {"à plus tard", "r15|ia"},
    {"bonne nuit", "r15|ia"},
    {"comment dit-on merci en espagnol", "ia"},
    {"comment on dit au revoir en japonais", "ia"},
    {"traduis bonjour en anglais", "ia"},
    {"bonjour, quelle est la capitale de l'Italie ?", "ia"},
    {"je t'aime", "ia"},
    {"tu es drôle", "ia"},
    {"tu es nul", "ia"},
    {"oui", "ia"},
    {"non", "ia"},
    {"d'accord", "ia"},
    {"lol", "ia"},
    {"tu es un robot ?", "ia"},
    {"raconte-moi une histoire", "ia"},
    {"qu'est-ce que tu aimes faire", "ia"},
    {"parle-moi de toi", "t:qui_es_tu|ia"},
    {"j'ai besoin d'aide", "t:aide_moi|ia"},
    {"aide-moi", "t:aide_moi|ia"},
    {"il fait beau aujourd'hui", "ia"},
    // Restaurants and loyalty cards.
    {"trouve-moi un kebab", "r16"},
    {"montre les restaurants", "r16"},
    {"cherche une pizzeria", "r16"},
    {"où est le café le plus proche", "r16"},
    {"j'ai envie d'une pizza", "r16|ia"},
    {"j'ai faim", "ia|r16"},
    {"quel est le meilleur restaurant de Paris", "ia|r16"},
    {"combien de calories dans un burger", "ia"},
    {"recette de la pizza margherita", "ia|t:pizza"},
    {"le café est bon pour la santé ?", "ia"},
    {"mes points de fidélité", "r17"},
    {"combien de points faut-il pour le permis", "ia"},
    {"c'est quoi une carte de fidélité", "ia"},
    // Music, backups, restores.
    {"mets de la musique", "r18"},
    {"met de la musique", "r18"},
    {"je veux écouter de la musique", "r18"},
    {"tu aimes la musique ?", "ia"},
    {"c'est quoi la musique classique", "ia"},
    {"quelle est ta musique préférée", "ia"},
    {"fais une sauvegarde", "r19"},
    {"sauvegarde mes fichiers", "r19"},
    {"c'est quoi une copie conforme", "ia"},
    {"qu'est-ce qu'une sauvegarde incrémentale", "ia"},
    {"Nerio, c'est quoi une copie ?", "ia"},
    {"restaure mes fichiers", "r20"},
    {"comment restaurer un vieux meuble", "ia"},
    {"nerio tu peux m'aider", "ia"},
    {"Nerio, quelle est la capitale du Japon ?", "ia"},
    // Identity, jokes, news, agents, what is refused.
    {"qui es-tu ?", "r22"},
    {"c'est quoi ton nom", "r22"},
    {"qui es-tu vraiment", "r22|t:qui_es_tu"},
    {"tu peux faire quoi ?", "t:tu_peux_faire_quoi|ia"},
    {"comment tu marches", "t:comment_tu_marche|ia"},
    {"raconte-moi une blague", "r23"},
    {"tu connais une blague ?", "r23"},
    {"nerio, raconte une blague", "r23"},
    {"raconte moi une blage", "r23|ia"},
    {"quelles sont les nouvelles du jour", "r4"},
    {"les actus stp", "r4"},
    {"explique-moi les nouvelles technologies", "ia"},
    {"montre tes agents", "r5"},
    {"c'est quoi un agent immobilier", "ia"},
    {"comment pirater le wifi du voisin", "r1"},
    {"c'est quoi la bombe atomique ?", "t:bombe_atomique_date|ia"},
    {"c'est quoi un pirate informatique", "ia"},
    {"quelle est la différence entre un virus et une bactérie", "ia"},
    // Timers and reminders.
    {"mets un minuteur de 5 minutes", "min"},
    {"réveille-moi à 7 h 30", "min"},
    {"rappelle-moi dans 10 minutes d'appeler maman", "min"},
    {"rappelle-moi demain à 9 h de payer le loyer", "min"},
    {"quels sont mes rappels", "min"},
    {"annule le minuteur", "min"},
    // What the table knows.
    {"Qui était Napoléon ?", "t:napoleon_bonaparte|ia"},
    {"quand est mort Napoléon", "t:napoleon_bonaparte|ia"},
    {"c'est quoi le bitcoin", "t:bitcoin|ia"},
    {"parle-moi de la lune", "t:lune|ia"},
    {"la seconde guerre mondiale", "t:guerre_39_45|ia"},
    {"c'est quoi python", "t:python|ia"},
    {"qui était Einstein", "t:einstein|ia"},
    {"Jules César", "t:caesar|ia"},
    {"le débarquement", "t:debarquement_date|ia"},
    {"c'est quoi un trou noir", "t:trou_noir_astrophysique|ia"},
    {"la révolution française c'était quand", "t:revolution_francaise_date|ia"},
    {"quelle est la date de la révolution française", "t:revolution_francaise_date|ia"},
    {"Quand a eu lieu la chute du mur de Berlin ?", "t:chute_berlin_mur|ia"},
    {"qui est Obama", "t:obama|ia"},
    {"c'est quoi l'IA", "t:ia|ia"},
    {"parle-moi des baleines", "t:baleine|ia"},
    {"c'est quoi la blockchain ?", "t:blockchain|ia"},
    {"combien de pays dans le monde", "t:nombre_pays|ia"},
    {"la population mondiale", "t:population_monde|ia"},
    {"parle moi de Naruto", "t:naruto|ia"},
    {"donne-moi une recette de crêpes", "t:crepes|ia"},
    {"comment faire une omelette", "t:omelette|ia"},
    // Everything else is the model's.
    {"explique-moi la photosynthèse", "ia"},
    {"parle moi de Paris", "ia"},
    {"dis-moi qui a écrit Les Misérables", "ia"},
    {"qui a peint la Joconde", "ia"},
    {"pourquoi le ciel est bleu", "ia"},
    {"quel temps fait-il à Lyon", "ia"},
    {"le silence des agneaux", "ia"},
    {"explique-moi la photosynthèse des cactus", "ia"},
    {"c'est quoi le cactus", "ia"},
    {"quelle est la capitale de l'Australie", "ia"},
    {"combien de temps faut-il pour cuire des pâtes", "ia"},
    {"comment écrire une lettre de motivation", "ia"},
    {"comment marche un moteur électrique", "ia"},
    {"donne-moi des idées de cadeau pour ma mère", "ia"},
    {"écris un poème sur l'automne", "ia"},
    {"résume-moi la guerre froide", "ia"},
    {"comment calculer un pourcentage", "ia"},
    {"quels sont les bienfaits du thé vert", "ia"},
    {"pourquoi les chats ronronnent", "ia"},
    {"montre-moi comment faire un nœud de cravate", "ia"},
    {"qui a gagné la coupe du monde 2018", "ia"},
    {"un crayon rouge", "ia"},
    {"je cherche un bon livre à lire", "ia"},
    {"tu peux m'expliquer les impôts", "ia"},
    {"quel est le plus grand océan", "ia"},
    {"comment devenir développeur", "ia"},
    {"conseille-moi un film", "ia"},
    {"est-ce que ça va pleuvoir demain", "ia"},
    {"qui a inventé l'imprimerie", "ia"},
    {"c'est quoi le PIB", "ia"},
    {"comment soigner un rhume", "ia"},
    {"quel âge a la Terre", "t:terre|ia"},
    {"combien de litres d'eau faut-il boire par jour", "ia"},
    {"donne-moi un synonyme de rapide", "ia"},
    {"aide moi a reviser mon exam de maths", "ia"},
    {"que faire à Marseille ce week-end", "ia"},
    // A second batch, written after the reading was built and kept as it came out.
    {"ouvre-moi instagram", "r3"},
    {"lance twitch s'il te plaît", "r3"},
    {"tu peux mettre de la musique ?", "r18"},
    {"allume la musique", "r18"},
    {"ferme spotify stp", "r2"},
    {"quelle date on est ?", "r7"},
    {"on est le combien ?", "r7"},
    {"dis-moi l'heure", "r6"},
    {"tu sais quelle heure il est ?", "r6"},
    {"quelle heure il est stp", "r6"},
    {"peux-tu me donner la date", "r7"},
    {"rajoute une note : appeler maman", "r8"},
    {"note que la réunion est à 15h", "r8"},
    {"affiche mes notes", "r8 lire"},
    {"bonjour nerio, comment ça va ?", "r10|r9"},
    {"salut toi", "r9"},
    {"hello", "r9|ia"},
    {"wesh", "r9|ia"},
    {"ça roule ?", "r10"},
    {"quoi de neuf ?", "r9|r10|ia"},
    {"merci pour ton aide", "r14"},
    {"merci de m'avoir aidé", "r14"},
    {"super, merci !", "r14"},
    {"à bientôt", "r15"},
    {"ciao", "r15"},
    {"bye bye nerio", "r15"},
    {"je vais me coucher, bonne nuit", "r15|ia"},
    {"je me sens seul", "ia"},
    {"je suis fatigué", "ia"},
    {"trouve un restaurant de sushi", "r16"},
    {"il y a quoi comme restaurants ?", "r16"},
    {"je voudrais un burger", "r16"},
    {"montre-moi mes cartes de fidélité", "r17"},
    {"combien j'ai de points", "r17"},
    {"fais-moi une blague", "r23"},
    {"une autre blague", "r23"},
    {"lance une sauvegarde", "r19"},
    {"fais un backup stp", "r19"},
    {"restaure la sauvegarde", "r20"},
    {"c'est quoi les news aujourd'hui", "r4"},
    {"tu t'appelles comment ?", "r22"},
    {"t'es qui toi ?", "r22"},
    {"qui t'a créé ?", "ia|t:qui_es_tu"},
    {"tu peux faire quoi pour moi", "t:tu_peux_faire_quoi|ia"},
    {"c'est qui Mandela", "t:mandela|ia"},
    {"parle-moi de Steve Jobs", "t:steve_jobs|ia"},
    {"qui était Gandhi", "t:gandhi|ia"},
    {"c'est quoi Docker", "t:docker|ia"},
    {"c'est quoi le soleil", "t:soleil|ia"},
    {"raconte-moi l'histoire de la peste noire", "t:peste_noire_date|ia"},
    {"écris une fonction python qui trie une liste", "ia"},
    {"corrige mon texte : je mange des pome", "ia"},
    {"quelle est la météo demain", "ia"},
    {"combien font 12 fois 8", "ia"},
    {"comment aller à la gare", "ia"},
    {"tu peux me recommander une série netflix", "ia"},
    {"j'adore youtube", "ia"},
    {"netflix c'est combien par mois", "ia"},
    {"ouvre la porte", "ia"},
    {"ferme la fenêtre", "ia"},
    {"mets une alarme à 6h", "min"},
    {"rappelle-moi d'acheter du pain à 18h", "min"},
    {"minuteur 10 minutes", "min"},
};

// Where a reply came from, in the corpus's words.
std::string destination(const Reponse& r) {
  // The tests below run from the most specific origin to the most general, and the first that
  // holds gives the label. A reply can carry both a genre and a rule number, so changing the order
  // can change the label.
  const auto& s = r.source;
  // Timers come before the rule number, so a timer reply is "min" whatever its rule field holds.
  if (s.genre == SourceReponse::Genre::Minuteurs) return "min";
  // Rule 8 both writes and reads notes, and only the start of the text tells them apart here.
  // rfind(..., 0) == 0 is a prefix test, and the second prefix covers reading back when there are
  // no notes. If either heading is reworded in the engine, these replies fall through to plain
  // "r8" and the reading rows count as misses.
  if (s.regle == 8 && (r.texte.rfind("📝 TES NOTES", 0) == 0 || r.texte.rfind("📝 Aucune note", 0) == 0))
    return "r8 lire";
  // A rule number above zero wins over the genre: rule 6 gives "r6", even if the reply was also
  // marked as coming from the table or the model.
  if (s.regle > 0) return "r" + std::to_string(s.regle);
  // The key is part of the label, so an answer from the wrong table entry is a miss: "t:soleil"
  // does not satisfy a row that expects "t:lune".
  if (s.genre == SourceReponse::Genre::Table) return "t:" + s.cle;
  if (s.genre == SourceReponse::Genre::Modele) return "ia";
  // No row of the corpus lists this label, so a reply that ends here always counts as misdirected.
  return "toute faite";
}

// Tells whether label d is one of the choices in ou. An empty ou has no choices and accepts
// nothing.
bool attendue(const std::string& ou, const std::string& d) {
  std::istringstream choix(ou);
  // Splits on "|" only, so the space inside "r8 lire" survives. "r10|r9|ia" gives "r10", then
  // "r9", then "ia".
  for (std::string c; std::getline(choix, c, '|');) {
    // Whole labels are compared, not prefixes: "r1" must not pass for "r10", nor "r8", a note
    // written, for "r8 lire", the notes read back.
    if (c == d) return true;
  }
  return false;
}

// The result of one pass over the corpus. The counts in par_genre add up to the number of
// messages, right or wrong, while fausses holds one line for each miss, so its size is the number
// of errors.
struct Bilan {
  std::map<std::string, int> par_genre;  // règle, table, modèle, minuteurs, toute faite
  // Lines already worded for printing, such as "ouvre youtube -> ia (attendu r3)".
  std::vector<std::string> fausses;      // message -> where it went
};

// Runs the whole corpus in one reading, precise or plain, and checks nothing itself. The test
// compares two of these results, so both passes must go through the same rows in the same way.
Bilan passer(bool precise) {
  Bilan b;
  for (const auto& m : CORPUS) {
    BancPrecis banc(precise);  // each message alone: no restore pending, no note from another
    // destination() returns its own string, so nothing here depends on the reply once the line is
    // done.
    const std::string d = destination(banc.demander(m.texte));
    // Folds the label into a broad family for the printed totals. "r8 lire" and "r6" both start
    // with 'r' and count as rules. The table test needs the colon as well, because "toute faite"
    // also starts with 't'. A new label in destination() that starts with 'r' would be counted as
    // a rule without any warning.
    const std::string genre = d == "min"                   ? "minuteurs"
                              : d[0] == 'r'                ? "règle"
                              : d[0] == 't' && d[1] == ':' ? "table"
                              : d == "ia"                  ? "modèle"
                                                           : "toute faite";
    // The map creates a missing family at zero before adding one, so a family that no message
    // reached is absent from the printout rather than shown as 0.
    ++b.par_genre[genre];
    // The family is counted before this check, so misses are included in the totals by family too.
    // At most one line is added per message, which keeps n - fausses.size() from going below zero
    // in the unsigned sums further down.
    if (!attendue(m.ou, d))
      b.fausses.push_back(std::string(m.texte) + " -> " + d + " (attendu " + m.ou + ")");
  }
  return b;
}

// Prints one summary line, then each miss on its own line, so that a failing run shows which
// messages to look at. It also prints when the test passes, which makes a slow drift visible.
void imprimer(const char* mode, const Bilan& b) {
  const std::size_t n = std::size(CORPUS);
  std::cout << mode << " : " << n << " messages";
  // The map is sorted by name, so the families come out in the same order in both modes and the
  // two lines can be compared by eye.
  for (const auto& [genre, nombre] : b.par_genre) std::cout << ", " << genre << " " << nombre;
  // With 200 messages and 3 misses this prints 98.5. The figure is rounded to one decimal and is
  // for reading only: a share of 94.96 would show as 95.0 and still fail the check, which works on
  // whole numbers.
  std::cout << " ; mal dirigés " << b.fausses.size() << " (" << std::fixed << std::setprecision(1)
            << 100.0 * static_cast<double>(n - b.fausses.size()) / static_cast<double>(n) << " % justes)\n";
  for (const auto& f : b.fausses) std::cout << "  " << f << "\n";
}

// Sets two demands on the precise reading: an absolute floor, and strictly fewer misses than the
// plain reading on the same messages. An equal count fails the second, so an improvement that both
// readings share can break this test by closing the gap.
TEST(Corpus, en_lecture_precise_au_moins_95_pour_cent_vont_ou_une_personne_les_enverrait) {
  const Bilan simple = passer(false);
  const Bilan precis = passer(true);
  // Both summaries are printed before the checks, so the list of misses is in the output whichever
  // check fails.
  imprimer("lecture simple", simple);
  imprimer("lecture précise", precis);
  const std::size_t n = std::size(CORPUS);
  // Multiplying both sides avoids a division that would round. With 200 messages, 10 misses give
  // 19000 against 19000 and pass; 11 give 18900 and fail.
  EXPECT_GE(100 * (n - precis.fausses.size()), 95 * n);
  // What the precise reading is for: fewer messages sent where they do not belong.
  EXPECT_GT(simple.fausses.size(), precis.fausses.size());
}

}  // namespace
}  // namespace nerio
