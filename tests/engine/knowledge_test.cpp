#include "engine/knowledge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"

namespace nerio {
namespace {

std::string reponse_de(std::string_view cle) {
  for (const auto& e : KNOWLEDGE()) {
    if (e.cle == cle) return std::string(e.reponse);
  }
  ADD_FAILURE() << "clé absente de la table : " << cle;
  return {};
}

// ---------------------------------------------------------------------------
// Normalisation

TEST(Normalisation, minuscules_puis_blancs_puis_dix_accents) {
  struct Cas {
    const char* entree;
    const char* attendu;
  };
  const std::vector<Cas> cas = {
      {"  ÉCOLE  ", "ecole"},  // É lower-cased first, then folded
      {"Été, règle, fête, Noël", "ete, regle, fete, noel"},
      {"À LÀ-BAS, château", "a la-bas, chateau"},
      {"Hôtel, bûche, Île, naïve", "hotel, buche, ile, naive"},
      {"Ça où Œuvre", "ça où œuvre"},  // outside the ten letters: unchanged
      {"ÜBER ÿ ñ ß", "über ÿ ñ ß"},
      {"\u00a0\u2003\tBonjour\u3000\n", "bonjour"},  // Unicode blanks at both ends
      {"la  lune", "la  lune"},                      // inner blanks stay
      {"\u2028", ""},
      {"a\xff\xc3"
       "b \xc3",
       "a\xff\xc3"
       "b \xc3"},  // invalid bytes pass through
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.entree);
    EXPECT_EQ(normaliser_texte(c.entree), c.attendu);
  }
}

TEST(Normalisation, le_pliage_seul_ne_change_pas_la_casse) {
  EXPECT_EQ(plier_accents("ÉtÉ été"), "ÉtÉ ete");
  EXPECT_EQ(plier_accents("première guerre"), "premiere guerre");
  EXPECT_EQ(plier_accents("cléopâtre"), "cleopatre");
  EXPECT_EQ(plier_accents("ç ù œ \xc3"), "ç ù œ \xc3");
}

// ---------------------------------------------------------------------------
// The table

const std::vector<std::string_view> CLES_DANS_L_ORDRE = {
    "escobar",
    "hitler",
    "napoleon_bonaparte",
    "lincoln",
    "kennedy",
    "marilyn_monroe",
    "elvis_presley",
    "freddie_mercury",
    "princesse_diana",
    "michael_jackson_mort",
    "steve_jobs",
    "albert_einstein_mort",
    "newton_mort",
    "da_vinci_mort",
    "gandhi",
    "mandela",
    "martin_luther_king",
    "churchill",
    "staline",
    "lenine",
    "caesar",
    "cleopatre",
    "jeanne_darc",
    "louis_xiv",
    "napoleon_1er",
    "de_gaulle",
    "mitterrand",
    "chirac",
    "obama",
    "trump",
    "biden",
    "putin",
    "jesus",
    "mahomet",
    "bouddha",
    "confucius",
    "socrate_mort",
    "platon_mort",
    "aristote_mort",
    "revolution_francaise_date",
    "guerre_14_18",
    "guerre_39_45",
    "chute_berlin_mur",
    "bombe_atomique_date",
    "premier_homme_lune",
    "debarquement_date",
    "independance_usa",
    "chute_rome_date",
    "peste_noire_date",
    "premiere_guerre_mondiale_date",
    "revolution_russe",
    "traite_negriere_date",
    "chute_urss",
    "terre",
    "soleil",
    "lune",
    "eau",
    "lumiere",
    "gravite",
    "atome",
    "population_monde",
    "nombre_pays",
    "langues_monde",
    "internet",
    "python",
    "javascript",
    "ia",
    "chatgpt",
    "blockchain",
    "bitcoin",
    "cybersecurite",
    "naruto",
    "one_piece",
    "dragon_ball",
    "hunter_x_hunter",
    "star_wars",
    "marvel",
    "cinema",
    "musique",
    "netflix",
    "youtube",
    "tiktok",
    "minecraft",
    "fortnite",
    "gta",
    "league_of_legends",
    "pokemon",
    "elden_ring",
    "sport",
    "sommeil",
    "meditation",
    "climat",
    "biodiversite",
    "crepes",
    "pizza",
    "omelette",
    "chien",
    "chat",
    "baleine",
    "elephant",
    "lion",
    "requin",
    "abeille",
    "anglais",
    "francais",
    "espagnol",
    "mandarin",
    "arabe",
    "japonais",
    "socrate",
    "platon",
    "descartes",
    "nietzsche",
    "kant",
    "pi",
    "pythagore",
    "fibonacci",
    "code_python",
    "code_javascript",
    "code_html",
    "code_css",
    "code_git",
    "docker",
    "wikipedia",
    "google",
    "amazon",
    "spotify",
    "discord",
    "einstein",
    "newton",
    "da_vinci",
    "darwin",
    "marie_curie",
    "blague",
    "blague_2",
    "blague_3",
    "univers",
    "mars",
    "jupiter",
    "saturne",
    "trou_noir_astrophysique",
    "energie_solaire",
    "energie_nucleaire",
    "voiture_electrique",
    "qui_es_tu",
    "tu_peux_faire_quoi",
    "comment_tu_marche",
    "je_veux",
    "aide_moi",
    "merci",
    "bonjour",
    "au_revoir",
    "cuisine_francaise",
    "cuisine_italienne",
    "cuisine_japonaise",
    "cuisine_chinoise",
    "cuisine_indienne",
    "cuisine_mexicaine",
};

bool est_majuscule_ou_chiffre(std::string_view suite) {
  if (suite.empty()) return false;
  if (suite[0] >= '0' && suite[0] <= '9') return true;
  if (suite.rfind("\u00ab", 0) == 0) return true;  // an opening «
  const auto cps = text::decoder(suite.substr(0, 4));
  std::string premier;
  text::ajouter_utf8(premier, cps.front());
  return text::minuscules(premier) != premier;
}

// Sentences of an answer: one, plus one per end mark (. ! ? or a run of them,
// maybe closed by ») followed by a blank and a capital, a digit or «. A lone
// capital before the period is an initial (John F. Kennedy), "av." the
// abbreviation of "av. J.-C.".
std::size_t phrases(std::string_view t) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '.' && t[i] != '!' && t[i] != '?') continue;
    std::size_t j = i;
    while (j < t.size() && (t[j] == '.' || t[j] == '!' || t[j] == '?')) ++j;
    const std::size_t fin_marque = j;
    if (t.substr(j).rfind(" \u00bb", 0) == 0) j += 3;
    if (j >= t.size() || t[j] != ' ') {
      i = fin_marque - 1;
      continue;
    }
    const std::string_view avant = t.substr(0, i);
    const std::size_t mot =
        avant.find_last_of(" (") == std::string_view::npos ? 0 : avant.find_last_of(" (") + 1;
    const std::string_view dernier = avant.substr(mot);
    const bool initiale = dernier.size() == 1 && dernier[0] >= 'A' && dernier[0] <= 'Z';
    if (!initiale && dernier != "av" && est_majuscule_ou_chiffre(t.substr(j + 1))) ++n;
    i = fin_marque - 1;
  }
  return n;
}

TEST(Table, le_compteur_de_phrases_reconnait_les_fins_et_les_abreviations) {
  EXPECT_EQ(phrases("Salut ! Comment je peux t'aider ?"), 2u);
  EXPECT_EQ(phrases("Avec plaisir ! 😊"), 1u);
  EXPECT_EQ(phrases("John F. Kennedy est mort en 44 av. J.-C. Il avait 46 ans. Oui."), 3u);
  EXPECT_EQ(phrases("« Je sais. » Socrate. 17 morts... Fin"), 4u);
}

TEST(Table, cent_cinquante_huit_cles_dans_l_ordre_et_uniques) {
  const auto& table = KNOWLEDGE();
  ASSERT_EQ(CLES_DANS_L_ORDRE.size(), table.size());
  std::set<std::string_view> vues;
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].cle, CLES_DANS_L_ORDRE[i]);
    EXPECT_TRUE(vues.insert(table[i].cle).second) << "clé en double : " << table[i].cle;
  }
}

TEST(Table, cles_en_ascii_minuscule_avec_soulignes_et_chiffres) {
  for (const auto& e : KNOWLEDGE()) {
    SCOPED_TRACE(e.cle);
    ASSERT_FALSE(e.cle.empty());
    EXPECT_NE(e.cle.front(), '_');
    EXPECT_NE(e.cle.back(), '_');
    EXPECT_EQ(e.cle.find("__"), std::string_view::npos);
    for (char ch : e.cle) {
      EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')
          << "caractère '" << ch << "'";
    }
  }
}

TEST(Table, chaque_reponse_tient_en_une_a_quatre_phrases_utf8) {
  for (const auto& e : KNOWLEDGE()) {
    SCOPED_TRACE(e.cle);
    EXPECT_FALSE(e.reponse.empty());
    EXPECT_TRUE(text::utf8_valide(e.reponse));
    EXPECT_EQ(text::sans_blancs(e.reponse), e.reponse) << "blanc en bordure";
    EXPECT_LE(phrases(e.reponse), 4u);
  }
}

TEST(Table, les_reponses_fixees_sont_exactes_a_l_octet) {
  struct Fixee {
    std::string_view cle;
    std::string_view reponse;
  };
  const std::vector<Fixee> fixees = {
      {"qui_es_tu",
       "Je suis Neria, ton assistant IA personnel. Je coordonne Sefa pour la vidéo, Dravo pour le code et "
       "Ivrel pour la recherche."},
      {"tu_peux_faire_quoi",
       "Je peux : ouvrir des sites, créer du code, te donner des infos, faire des calculs, raconter des "
       "blagues..."},
      {"comment_tu_marche", "J'utilise une base de connaissances massive. Tu me parles, je te réponds !"},
      {"je_veux", "Dis-moi ce que tu veux, je suis là !"},
      {"aide_moi", "Je peux t'aider avec plein de choses ! Dis-moi quoi."},
      {"merci", "Avec plaisir ! 😊"},
      {"bonjour", "Salut ! Comment je peux t'aider ?"},
      {"au_revoir", "À bientôt ! 👋"},
      {"blague", "Pourquoi les plongeurs plongent en arrière ? Sinon ils tombent dans le bateau ! 😂"},
      {"blague_2", "Que dit un escargot sur le dos d'une tortue ? Raclette ! 🐌"},
      {"blague_3", "Qu'est-ce qu'un poisson qui parle ? Un canif ! 🐟"},
      {"napoleon_bonaparte",
       "Napoléon Bonaparte est mort le 5 mai 1821 sur l'île de Sainte-Hélène. Il avait 51 ans. Empereur des "
       "Français (1804-1814), il a conquis la plupart de l'Europe. Il a instauré le Code civil."},
      {"guerre_14_18",
       "La Première Guerre mondiale a duré du 28 juillet 1914 au 11 novembre 1918. 17 millions de morts."},
      {"guerre_39_45",
       "La Seconde Guerre mondiale a duré du 1 septembre 1939 au 2 septembre 1945. 70 millions de morts."},
      {"einstein", "Einstein (1879-1955). Relativité. E=mc². Nobel 1921."},
      {"lion", "Le lion est le roi des animaux. Rugit à 8 km."},
      {"eau", "L'eau (H₂O) bout à 100°C et gèle à 0°C. Les océans couvrent 71% de la Terre."},
      {"pi", "π = 3.14159... Nombre irrationnel."},
      {"code_git", "git init, git add ., git commit -m 'msg', git push"},
  };
  for (const auto& f : fixees) {
    SCOPED_TRACE(f.cle);
    EXPECT_EQ(reponse_de(f.cle), f.reponse);
  }
}

// ---------------------------------------------------------------------------
// The passes. Each case names the key whose answer must come back.

struct Cas {
  const char* message;
  const char* cle;
};

void verifier(const std::vector<Cas>& cas) {
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    const auto r = chercher_connaissance(c.message);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, reponse_de(c.cle));
  }
}

TEST(Recherche, alias_de_personnes_en_sous_chaine_avant_tout_le_reste) {
  verifier({
      {"Qui était Napoléon ?", "napoleon_bonaparte"},
      {"Jules César", "caesar"},
      {"Cléopâtre", "cleopatre"},
      {"CLÉOPÂTRE", "cleopatre"},
      {"einstein", "einstein"},              // the short entry, not the one about his death
      {"albert einstein mort", "einstein"},  // the alias beats the whole phrase
      {"Poutine", "putin"},
      {"bonjour napoleon", "napoleon_bonaparte"},
      {"le débarquement de bonaparte", "napoleon_bonaparte"},  // persons before events
      {"espablosa", "escobar"},                                // no word boundaries
  });
}

TEST(Recherche, alias_d_evenements_avant_les_phrases) {
  verifier({
      {"la première guerre mondiale", "guerre_14_18"},
      {"la seconde guerre mondiale", "guerre_39_45"},
      {"guerre mondiale", "guerre_39_45"},
      {"le débarquement", "debarquement_date"},
      {"LE DÉBARQUEMENT", "debarquement_date"},
      {"la révolution russe", "revolution_francaise_date"},  // the alias is tested first
      {"merci pour la peste noire", "peste_noire_date"},
  });
}

TEST(Recherche, phrases_d_identite_par_groupe_dans_l_ordre) {
  verifier({
      {"qui es tu", "qui_es_tu"},
      {"dis-moi ton nom", "qui_es_tu"},
      {"salut je mappelle léa", "qui_es_tu"},
      {"que sais tu faire", "tu_peux_faire_quoi"},
      {"comment tu fonctionne", "comment_tu_marche"},
      {"comment tu marche et qui es tu", "qui_es_tu"},   // first group wins
      {"merci comment tu marche", "comment_tu_marche"},  // before the phrase "merci"
  });
}

TEST(Recherche, phrase_entiere_delimitee_par_des_blancs_premiere_cle_de_la_table) {
  verifier({
      {"la lune", "lune"},
      {"parle-moi de la terre et de la lune", "terre"},
      {"chat et chien", "chien"},
      {"hunter x hunter", "hunter_x_hunter"},
      {"pi", "pi"},
      {"  Au Revoir  ", "au_revoir"},
      {"guerre 14 18", "guerre_14_18"},
      {"la voiture electrique du futur", "voiture_electrique"},
  });
}

TEST(Recherche, score_des_mots_de_trois_lettres_et_departage) {
  verifier({
      {"bonjour!", "bonjour"},  // punctuation stops the whole phrase, not the word
      {"un million", "lion"},
      {"lionceaux et chatons", "lion"},  // lion and chat score 4: lion sorts last
      {"qui es-tu ?", "qui_es_tu"},
      {"c'est quoi l'ia", "tu_peux_faire_quoi"},
      {"javascript!", "javascript"},  // ties code_javascript, later in code points, earlier in the table
      {"blague!", "blague_3"},
      {"code python!", "code_python"},              // 10 beats python's 6
      {"hunter elephant!", "hunter_x_hunter"},      // hunter counted twice: 12 beats 8
      {"chute du mur, meditation!", "meditation"},  // letters count, not words: 10 beats 5 + 3
      {"des lunettes", "premier_homme_lune"},  // "lune" inside a word: a tie with lune, won by sort order
  });
}

TEST(Recherche, rien_de_commun_donne_absent) {
  for (const char* m : {"zzz", "ok", "pi!", "ia?", "x y", "\xff\xfe\xfd", "14 18"}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(chercher_connaissance(m), std::nullopt);
  }
}

// ---------------------------------------------------------------------------
// The same rules written the slow, obvious way: one substring search per
// pattern. The real lookup must agree with it on any message.

const std::vector<Cas> ALIAS_PERSONNES = {
    {"escobar", "escobar"},
    {"pablo escobar", "escobar"},
    {"pablo", "escobar"},
    {"hitler", "hitler"},
    {"adolf hitler", "hitler"},
    {"adolf", "hitler"},
    {"napoleon", "napoleon_bonaparte"},
    {"bonaparte", "napoleon_bonaparte"},
    {"lincoln", "lincoln"},
    {"abraham lincoln", "lincoln"},
    {"kennedy", "kennedy"},
    {"elvis", "elvis_presley"},
    {"elvis presley", "elvis_presley"},
    {"freddie", "freddie_mercury"},
    {"freddie mercury", "freddie_mercury"},
    {"diana", "princesse_diana"},
    {"princesse diana", "princesse_diana"},
    {"einstein", "einstein"},
    {"steve jobs", "steve_jobs"},
    {"jesus", "jesus"},
    {"mahomet", "mahomet"},
    {"bouddha", "bouddha"},
    {"mandela", "mandela"},
    {"nelson mandela", "mandela"},
    {"gandhi", "gandhi"},
    {"churchill", "churchill"},
    {"staline", "staline"},
    {"de gaulle", "de_gaulle"},
    {"obama", "obama"},
    {"trump", "trump"},
    {"putin", "putin"},
    {"poutine", "putin"},
    {"jeanne darc", "jeanne_darc"},
    {"caesar", "caesar"},
    {"césar", "caesar"},
    {"jules césar", "caesar"},
    {"cleopatre", "cleopatre"},
    {"cléopâtre", "cleopatre"},
};
const std::vector<Cas> ALIAS_EVENEMENTS = {
    {"revolution", "revolution_francaise_date"},
    {"première guerre", "guerre_14_18"},
    {"seconde guerre", "guerre_39_45"},
    {"guerre mondiale", "guerre_39_45"},
    {"mur de berlin", "chute_berlin_mur"},
    {"bombe atomique", "bombe_atomique_date"},
    {"débarquement", "debarquement_date"},
    {"peste noire", "peste_noire_date"},
    {"chute urss", "chute_urss"},
};
const std::vector<std::pair<std::vector<std::string>, std::string>> IDENTITE = {
    {{"qui es tu", "ton nom", "je mappelle"}, "qui_es_tu"},
    {{"que sais tu faire", "tu peux faire quoi"}, "tu_peux_faire_quoi"},
    {{"comment tu marche", "comment tu fonctionne"}, "comment_tu_marche"},
};

std::optional<std::string> chercher_naif(std::string_view message) {
  const std::string c = normaliser_texte(message);
  for (const auto* table : {&ALIAS_PERSONNES, &ALIAS_EVENEMENTS}) {
    for (const auto& a : *table) {
      if (c.find(plier_accents(a.message)) != std::string::npos) return reponse_de(a.cle);
    }
  }
  for (const auto& [phrases_groupe, cle] : IDENTITE) {
    for (const auto& p : phrases_groupe) {
      if (c.find(p) != std::string::npos) return reponse_de(cle);
    }
  }
  const auto& table = KNOWLEDGE();
  auto phrase_de = [](std::string_view cle) {
    std::string p(cle);
    for (char& ch : p) ch = ch == '_' ? ' ' : ch;
    return p;
  };
  for (const auto& e : table) {
    const std::string p = phrase_de(e.cle);
    if (c == p || (" " + c + " ").find(" " + p + " ") != std::string::npos) return std::string(e.reponse);
  }
  std::vector<std::pair<std::size_t, std::string_view>> candidats;
  for (const auto& e : table) {
    std::size_t score = 0;
    const std::string p = phrase_de(e.cle);
    std::size_t debut = 0;
    while (debut <= p.size()) {
      const std::size_t fin = std::min(p.find(' ', debut), p.size());
      const std::string mot = p.substr(debut, fin - debut);
      if (text::longueur(mot) >= 3 && c.find(mot) != std::string::npos) score += text::longueur(mot);
      debut = fin + 1;
    }
    if (score > 0) candidats.emplace_back(score, e.cle);
  }
  if (candidats.empty()) return std::nullopt;
  std::sort(candidats.begin(), candidats.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second > b.second;
  });
  return reponse_de(candidats.front().second);
}

TEST(Recherche, chaque_alias_seul_donne_sa_cle_ou_celle_d_une_ligne_plus_haute) {
  for (const auto* table : {&ALIAS_PERSONNES, &ALIAS_EVENEMENTS}) {
    for (const auto& a : *table) {
      SCOPED_TRACE(a.message);
      const auto r = chercher_connaissance(a.message);
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(*r, chercher_naif(a.message));
    }
  }
  // No earlier row hides these: the row itself must answer.
  verifier({{"abraham lincoln", "lincoln"},
            {"nelson mandela", "mandela"},
            {"jeanne darc", "jeanne_darc"},
            {"de gaulle", "de_gaulle"},
            {"mur de berlin", "chute_berlin_mur"},
            {"chute urss", "chute_urss"},
            {"bombe atomique", "bombe_atomique_date"},
            {"steve jobs", "steve_jobs"}});
}

TEST(Recherche, messages_aleatoires_meme_reponse_que_la_recherche_naive) {
  std::vector<std::string> morceaux = {"!", "?",  "-",  "'",  ",",     " ",     "  ", "\u00a0",
                                       "x", "14", "le", "la", "é",     "É",     "ÇA", "Î",
                                       "ô", "zq", "et", "de", "mille", "tonnes"};
  for (const auto& e : KNOWLEDGE()) {
    std::string_view cle = e.cle;
    std::size_t debut = 0;
    while (debut <= cle.size()) {
      const std::size_t fin = std::min(cle.find('_', debut), cle.size());
      morceaux.emplace_back(cle.substr(debut, fin - debut));
      debut = fin + 1;
    }
  }
  for (const auto* table : {&ALIAS_PERSONNES, &ALIAS_EVENEMENTS}) {
    for (const auto& a : *table) morceaux.emplace_back(text::majuscules(a.message));
  }
  for (const auto& g : IDENTITE) {
    for (const auto& p : g.first) morceaux.push_back(p);
  }

  std::mt19937 gen(7u);
  std::uniform_int_distribution<std::size_t> choix(0, morceaux.size() - 1);
  std::uniform_int_distribution<int> nombre(1, 6);
  std::bernoulli_distribution blanc(0.7);
  for (int essai = 0; essai < 3000; ++essai) {
    std::string m;
    const int n = nombre(gen);
    for (int k = 0; k < n; ++k) {
      if (k > 0 && blanc(gen)) m += ' ';
      m += morceaux[choix(gen)];
    }
    SCOPED_TRACE(m);
    ASSERT_EQ(chercher_connaissance(m), chercher_naif(m));
  }
}

TEST(Recherche, octets_quelconques_sans_plantage) {
  std::mt19937 gen(20240611u);
  std::uniform_int_distribution<int> octet(0, 255);
  std::set<std::string_view> reponses;
  for (const auto& e : KNOWLEDGE()) reponses.insert(e.reponse);

  std::string bruit(10000, '\0');
  for (char& ch : bruit) ch = static_cast<char>(octet(gen));
  const auto r = chercher_connaissance(bruit);
  if (r) {
    EXPECT_TRUE(reponses.count(*r)) << "réponse hors de la table";
  }
  (void)normaliser_texte(bruit);

  // The same noise around an alias still finds it.
  const std::string avec_alias = bruit.substr(0, 5000) + " napoleon " + bruit.substr(5000);
  EXPECT_EQ(chercher_connaissance(avec_alias), reponse_de("napoleon_bonaparte"));
}

}  // namespace
}  // namespace nerio
