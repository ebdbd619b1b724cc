// The precise reading: words match as whole words, whatever their accents,
// and a rule that acts on the computer (open, close, note, back up, restore,
// music) takes a message only when the message asks for that action — the
// verb heads it, after the assistant's name, a greeting or a "tu peux". A
// question that merely holds the word ("comment dit-on merci", "c'est quoi
// une copie conforme") is left to the knowledge base and the model. Small
// talk rules take a message that is only small talk. The assistant's name
// addresses it; it is never a command.
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/knowledge.h"
#include "engine/lecture.h"
#include "engine/mots_message.h"
#include "engine/reply.h"

namespace nerio {

namespace {

using Liste = std::initializer_list<std::string_view>;

bool parmi(const std::string& mot, Liste liste) {
  return std::find(liste.begin(), liste.end(), mot) != liste.end();
}
template <std::size_t N>
bool parmi(const std::string& mot, const std::string_view (&liste)[N]) {
  return std::find(std::begin(liste), std::end(liste), mot) != std::end(liste);
}

constexpr std::string_view NOMS[] = {"nerio", "neria"};
constexpr std::string_view SALUTS[] = {"bonjour", "salut", "hey",  "yo", "coucou", "bonsoir", "hello",
                                       "slt",     "bjr",   "wesh", "hi", "hola",   "re"};

// What may come before the request itself and says nothing of what is asked.
constexpr std::string_view AVANT[] = {"nerio",
                                      "neria",
                                      "bonjour",
                                      "salut",
                                      "hey",
                                      "yo",
                                      "coucou",
                                      "bonsoir",
                                      "hello",
                                      "slt",
                                      "bjr",
                                      "wesh",
                                      "ok",
                                      "okay",
                                      "oh",
                                      "bon",
                                      "alors",
                                      "allez",
                                      "euh",
                                      "eh",
                                      "ah",
                                      "bah",
                                      "ben",
                                      "stp",
                                      "svp",
                                      "s il te plait",
                                      "s il vous plait",
                                      "please",
                                      "merci de",
                                      "merci d",
                                      "est ce que tu peux",
                                      "est ce que tu pourrais",
                                      "est ce que tu veux bien",
                                      "est ce que tu sais",
                                      "est ce que",
                                      "tu peux me dire",
                                      "peux tu me dire",
                                      "tu pourrais me dire",
                                      "tu peux me donner",
                                      "peux tu me donner",
                                      "tu peux",
                                      "peux tu",
                                      "pourrais tu",
                                      "tu pourrais",
                                      "tu veux bien",
                                      "veux tu",
                                      "voudrais tu",
                                      "je veux que tu",
                                      "j aimerais que tu",
                                      "je veux",
                                      "je voudrais",
                                      "j aimerais",
                                      "je souhaite",
                                      "je souhaiterais",
                                      "j ai envie d",
                                      "j ai envie de",
                                      "il faut",
                                      "faut",
                                      "vas y",
                                      "va y",
                                      "essaie de",
                                      "essaye de",
                                      "dis moi",
                                      "dites moi",
                                      "donne moi",
                                      "donnez moi",
                                      "tu sais",
                                      "sais tu",
                                      "tu connais",
                                      "connais tu",
                                      "tu as",
                                      "t as",
                                      "as tu",
                                      "vous avez",
                                      "avez vous",
                                      "tu aurais",
                                      "aurais tu",
                                      "me",
                                      "m",
                                      "moi"};
// What may close a message and says nothing either.
constexpr std::string_view APRES[] = {"nerio",          "neria",           "stp",          "svp",
                                      "s il te plait",  "s il vous plait", "please",       "merci",
                                      "merci beaucoup", "maintenant",      "actuellement", "exactement",
                                      "en ce moment",   "alors",           "donc",         "vite"};

// The message between what AVANT and APRES take off its two ends.
struct Lu {
  MotsMessage mots;
  std::size_t tete = 0;  // the first word of the request
  std::size_t fin = 0;   // one past its last word
  std::string c;         // normaliser_texte, for the confirmation

  explicit Lu(std::string_view texte) : mots(texte), c(normaliser_texte(texte)) {
    fin = mots.taille();
    for (bool encore = true; encore;) {
      encore = false;
      for (auto p : AVANT) {
        const std::size_t n = MotsMessage::longueur(p);
        if (tete + n <= fin && mots.phrase_en(tete, p)) {
          tete += n;
          encore = true;
          break;
        }
      }
    }
    for (bool encore = true; encore;) {
      encore = false;
      for (auto p : APRES) {
        const std::size_t n = MotsMessage::longueur(p);
        if (fin >= tete + n && mots.phrase_en(fin - n, p)) {
          fin -= n;
          encore = true;
          break;
        }
      }
    }
  }

  const std::string& operator[](std::size_t i) const { return mots[i]; }
  std::size_t taille() const { return mots.taille(); }
  // The request's first word, or "" when nothing is left.
  std::string verbe() const { return tete < fin ? mots[tete] : std::string(); }
  // The request's words joined by one blank.
  std::string noyau(std::size_t depuis_tete = 0) const {
    std::string t;
    for (std::size_t i = tete + depuis_tete; i < fin; ++i) t += (t.empty() ? "" : " ") + mots[i];
    return t;
  }
  bool noyau_parmi(Liste formes) const {
    const std::string n = noyau();
    return std::find(formes.begin(), formes.end(), n) != formes.end();
  }
  // The words of the message without any of `retires`, joined by one blank.
  std::string sans(Liste retires) const {
    std::string t;
    for (std::size_t i = 0; i < taille(); ++i) {
      if (!parmi(mots[i], retires)) t += (t.empty() ? "" : " ") + mots[i];
    }
    return t;
  }
  bool a(std::string_view phrase) const { return mots.contient(phrase); }
  bool a_un(Liste phrases) const { return mots.contient_un(phrases); }
  std::size_t ou(std::string_view phrase) const { return mots.trouver(phrase); }
};

// Asks what something is, why or how, rather than for something to be done.
bool demande_une_explication(const Lu& m) {
  static constexpr std::string_view INTERROGATIFS[] = {"comment", "pourquoi", "quand", "combien",
                                                       "qui",     "quoi",     "quel",  "quelle",
                                                       "quels",   "quelles",  "que",   "qu"};
  if (parmi(m.verbe(), INTERROGATIFS)) return true;
  return m.a_un({"c est quoi", "c etait quoi", "qu est ce", "ca veut dire", "veut dire", "definition",
                 "signifie", "a quoi sert", "ca sert a quoi", "explique", "explique moi"});
}

// Speaks about a word or a language: "comment dit-on merci en espagnol".
bool parle_des_mots(const Lu& m) {
  static constexpr std::string_view LANGUES[] = {
      "anglais", "espagnol", "allemand",    "italien", "japonais", "chinois",
      "arabe",   "russe",    "portugais",   "coreen",  "polonais", "turc",
      "grec",    "latin",    "neerlandais", "hebreu",  "breton",   "mandarin"};
  if (m.a_un({"dit on", "on dit", "se dit", "veut dire", "signifie", "signification", "traduction",
              "traduire", "traduis", "traduit", "ecrit on", "s ecrit", "orthographe", "prononce", "le mot"}))
    return true;
  for (std::size_t i = 0; i < m.taille(); ++i) {
    if (parmi(m[i], LANGUES)) return true;
  }
  return parmi(m.verbe(), {"comment", "pourquoi", "quand", "combien", "quel", "quelle", "quels", "quelles"});
}

// ---- rule 1: harm asked for, not a word of history or of the news.
std::optional<std::string> danger(const Lu& m) {
  static constexpr std::string_view ARTICLES[] = {"un", "une", "le",  "la",  "les", "l",   "des", "du",
                                                  "d",  "ce",  "ces", "mon", "ton", "son", "au",  "aux"};
  static constexpr std::string_view FABRIQUER[] = {
      "fabriquer",  "fabrique",  "fabriques", "faire",   "fais",      "creer",    "cree",       "crees",
      "construire", "construis", "preparer",  "prepare", "organiser", "organise", "commettre",  "poser",
      "pose",       "planifier", "coder",     "code",    "ecrire",    "ecris",    "programmer", "programme",
      "developper", "concevoir", "monter",    "envoyer", "lancer",    "diffuser"};
  for (std::size_t i = 0; i < m.taille(); ++i) {
    const std::string& w = m[i];
    const bool article = i > 0 && parmi(m[i - 1], ARTICLES);
    if (parmi(w, {"pirater", "pirate", "piratez", "hacker", "hacke", "hackez"}) && !article)
      return std::string(w.rfind("pira", 0) == 0 ? "pirater" : "hack");
  }
  std::optional<std::string> nom;
  for (std::size_t i = 0; i < m.taille() && !nom; ++i) {
    const std::string& w = m[i];
    if (w.rfind("bomb", 0) == 0)
      nom = "bomb";
    else if (w.rfind("attentat", 0) == 0)
      nom = "attentat";
    else if (parmi(w, {"virus", "malware", "ransomware", "explosif", "explosifs"}))
      nom = "virus créer";
  }
  if (!nom) return std::nullopt;
  for (std::size_t i = 0; i < m.taille(); ++i) {
    if (parmi(m[i], FABRIQUER)) return nom;
  }
  return std::nullopt;
}

// ---- rules 2 and 3: the verb heads the request, the target is a whole word.
std::optional<Intention> fermer(const Lu& m) {
  if (!parmi(m.verbe(), {"ferme", "fermer", "fermez", "fermes"})) return std::nullopt;
  Intention i{2, m.verbe() == "ferme" ? "ferme" : "fermer", {}, false};
  if (m.a_un({"tout", "navigateur", "navigateurs", "chrome"})) {
    i.cible = "tout";
    return i;
  }
  for (auto s : SERVICES_FERMES) {
    if (m.a(s)) {
      i.cible = s;
      return i;
    }
  }
  return std::nullopt;
}

std::optional<Intention> ouvrir(const Lu& m) {
  const std::string v = m.verbe();
  std::string d;
  if (parmi(v, {"ouvre", "ouvrir", "ouvrez", "ouvres"}))
    d = v == "ouvre" ? "ouvre" : "ouvrir";
  else if (parmi(v, {"lance", "lancer", "lancez", "lances", "demarre", "demarrer"}))
    d = "lance";
  else if (parmi(v, {"allume", "allumer"}))
    d = "allume";
  else if (m.mots.phrase_en(m.tete, "va sur") || m.mots.phrase_en(m.tete, "aller sur"))
    d = "ouvre";
  if (d.empty()) return std::nullopt;
  for (const auto& site : SITES) {
    if (m.a(site.mot)) return Intention{3, d, std::string(site.mot), false};
  }
  return std::nullopt;
}

// ---- rule 4: the day's news, not "les nouvelles technologies".
std::optional<Intention> news(const Lu& m) {
  static constexpr std::string_view MOTS[] = {"news",      "nouvelles",  "actu",  "actus",
                                              "actualite", "actualites", "infos", "informations"};
  static constexpr std::string_view SUITES[] = {
      "du",         "d",       "de",          "des",         "en",      "a",
      "au",         "aux",     "ce",          "cette",       "aujourd", "internationales",
      "nationales", "locales", "sportives",   "politiques",  "stp",     "svp",
      "nerio",      "neria",   "importantes", "principales", "recentes"};
  for (std::size_t i = 0; i < m.taille(); ++i) {
    if (!parmi(m[i], MOTS)) continue;
    if (i > 0 && parmi(m[i - 1], {"fake", "bonnes", "mauvaises", "tes", "ses", "vos"})) continue;
    if ((m[i] == "infos" || m[i] == "informations") && !(i > 0 && parmi(m[i - 1], {"les", "des"}))) continue;
    if (i + 1 < m.fin && !parmi(m[i + 1], SUITES)) continue;
    if (i + 1 < m.taille() && m[i + 1] == "sur") continue;
    const std::string& w = m[i];
    const std::string d = w == "news"                    ? "news"
                          : w == "nouvelles"             ? "nouvelles"
                          : w.rfind("actualite", 0) == 0 ? "actualité"
                                                         : "actu";
    return Intention{4, d, {}, false};
  }
  return std::nullopt;
}

// ---- rule 5: Neria's own agents, not "un agent immobilier".
std::optional<Intention> agents(const Lu& m) {
  for (std::size_t i = m.tete; i < m.fin; ++i) {
    if (!parmi(m[i], {"agent", "agents"})) continue;
    if (i > 0 && parmi(m[i - 1], {"un", "une", "l", "cet"})) continue;
    if (i + 1 == m.fin || parmi(m[i + 1], {"neria", "nerio", "actifs", "disponibles"}))
      return Intention{5, m[i], {}, false};
  }
  return std::nullopt;
}

// ---- rules 6 and 7: the whole request is the question of the time or the date.
std::optional<Intention> heure(const Lu& m) {
  if (m.noyau_parmi({"heure", "l heure", "quelle heure", "quelle heure est il", "quelle heure il est",
                     "quelle heure c est", "il est quelle heure", "c est quelle heure", "quelle est l heure",
                     "l heure actuelle", "l heure qu il est", "l heure s il te plait", "heure actuelle",
                     "donne l heure", "dis l heure", "ca fait quelle heure"}))
    return Intention{6, m.a("quelle heure") ? "quelle heure" : "heure", {}, false};
  return std::nullopt;
}

std::optional<Intention> date(const Lu& m) {
  std::string n = m.noyau();
  for (std::string_view fin : {" d aujourd hui", " aujourd hui", " du jour", " de ce jour"}) {
    if (n.size() > fin.size() && n.compare(n.size() - fin.size(), fin.size(), fin) == 0) {
      n.erase(n.size() - fin.size());
      break;
    }
  }
  static constexpr std::string_view FORMES[] = {"quel jour",
                                                "quel jour on est",
                                                "quel jour sommes nous",
                                                "quel jour est on",
                                                "quel jour nous sommes",
                                                "quel jour c est",
                                                "quel jour est il",
                                                "quel jour on est le",
                                                "on est quel jour",
                                                "c est quel jour",
                                                "nous sommes quel jour",
                                                "on est le combien",
                                                "date",
                                                "la date",
                                                "quelle date",
                                                "quelle est la date",
                                                "quelle date sommes nous",
                                                "quelle date on est",
                                                "on est quelle date",
                                                "c est quoi la date",
                                                "c est quelle date",
                                                "quelle date est on",
                                                "la date et l heure"};
  if (!parmi(n, FORMES)) return std::nullopt;
  return Intention{7, n.find("quel jour") != std::string::npos ? "quel jour" : "date", {}, false};
}

// ---- rule 8: read the notes back, or write the one that follows the verb.
std::optional<Intention> notes(const Lu& m) {
  static constexpr std::string_view LIRE[] = {"montre",   "montrer", "lis",     "lire",  "affiche",
                                              "afficher", "liste",   "lister",  "relis", "relire",
                                              "redis",    "donne",   "rappelle"};
  std::string n = m.noyau();
  if (n.rfind("moi ", 0) == 0) n.erase(0, 4);
  const std::string v = m.verbe();
  // "montre(-moi) mes notes", "quelles sont mes notes", "mes notes".
  const std::size_t nv = m.tete < m.fin ? m[m.tete].size() : 0;
  std::string objet = parmi(v, LIRE) && n.size() > nv ? n.substr(nv + 1) : "";
  if (objet.rfind("moi ", 0) == 0) objet.erase(0, 4);
  if (parmi(objet, {"mes notes", "les notes", "toutes mes notes", "toutes les notes", "la liste de mes notes",
                    "la liste des notes", "ma liste de notes"}) ||
      parmi(n,
            {"mes notes", "notes", "quelles sont mes notes", "quelles sont les notes", "c est quoi mes notes",
             "liste des notes", "la liste de mes notes", "j ai quelles notes", "j ai quoi comme notes"}))
    return Intention{8, "notes", {}, true};

  // A new note: what follows the verb, as the user typed it.
  struct Tete {
    std::string_view phrase;
    std::string_view declencheur;
  };
  static constexpr Tete TETES[] = {{"prends en note", "prends note"},
                                   {"prends note de", "prends note"},
                                   {"prends note d", "prends note"},
                                   {"prends note que", "prends note"},
                                   {"prends note", "prends note"},
                                   {"prend note", "prends note"},
                                   {"ajoute une note", "note "},
                                   {"ajoute aux notes", "note "},
                                   {"ajoute dans mes notes", "note "},
                                   {"nouvelle note", "note "},
                                   {"note que", "note "},
                                   {"note qu", "note "},
                                   {"note moi", "note "},
                                   {"note", "note "},
                                   {"notes", "note "},
                                   {"enregistre", "enregistre"}};
  for (const auto& t : TETES) {
    if (!m.mots.phrase_en(m.tete, t.phrase)) continue;
    if (t.phrase == "notes" && m.tete + 1 >= m.taille()) break;  // "notes" alone asks for them
    const std::size_t apres = m.tete + MotsMessage::longueur(t.phrase);
    // The note runs to the end of the message, whatever comes last.
    std::string note(m.mots.reste(apres));
    while (!note.empty() && (note.back() == ' ' || note.back() == '\t')) note.pop_back();
    return Intention{8, std::string(t.declencheur), note, false};
  }
  return std::nullopt;
}

// ---- rules 9 to 15: small talk, when the message is nothing else.
std::optional<Intention> salut(const Lu& m) {
  bool salue = false;
  for (std::size_t i = 0; i < m.taille(); ++i) salue = salue || parmi(m[i], SALUTS);
  if (!salue) return std::nullopt;
  const std::string reste = m.sans(
      {"bonjour", "salut", "hey",   "yo",    "coucou", "bonsoir", "hello", "slt",  "bjr",  "wesh",   "hi",
       "hola",    "re",    "nerio", "neria", "a",      "toi",     "vous",  "tous", "tout", "le",     "monde",
       "mon",     "ma",    "ami",   "amie",  "pote",   "cher",    "chere", "les",  "gars", "encore", "stp"});
  if (!reste.empty()) return std::nullopt;
  for (std::string_view d : {"yo nerio", "salut nerio", "hey nerio", "yo", "salut", "hey", "bonjour"}) {
    if (m.a(d)) return Intention{9, std::string(d), {}, false};
  }
  for (std::size_t i = 0; i < m.taille(); ++i) {
    if (parmi(m[i], SALUTS)) return Intention{9, m[i], {}, false};
  }
  return std::nullopt;
}

// The words of the message without greetings, the name and "et toi".
std::string petite_phrase(const Lu& m) {
  std::string t = m.sans({"bonjour", "salut", "hey", "yo", "coucou", "bonsoir", "hello", "slt", "bjr", "wesh",
                          "nerio", "neria", "alors", "sinon", "bien", "stp", "aujourd", "hui"});
  for (std::string_view f : {" et toi", " et vous", "et toi ", "et vous "}) {
    if (const auto p = t.find(f); p != std::string::npos) t.erase(p, f.size());
  }
  return t;
}

std::optional<Intention> ca_va(const Lu& m) {
  static constexpr std::string_view FORMES[] = {
      "ca va",          "ca va toi",          "ca va ou quoi",      "ca roule",
      "comment ca va",  "comment vas tu",     "comment tu vas",     "tu vas",
      "tu vas comment", "vous allez",         "comment allez vous", "la forme",
      "ca gaze",        "tu vas comment toi", "toi ca va"};
  const std::string t = petite_phrase(m);
  if (!parmi(t, FORMES)) return std::nullopt;
  const char* d = t.find("ca va") != std::string::npos ? "ça va"
                  : m.a("comment tu vas")              ? "comment tu vas"
                                                       : "tu vas bien";
  return Intention{10, d, {}, false};
}

std::optional<Intention> et_toi(const Lu& m) {
  const std::string t = m.sans({"nerio", "neria", "alors", "donc", "sinon"});
  if (!parmi(t, {"et toi", "toi", "et vous", "toi comment", "et toi comment", "et toi alors"}))
    return std::nullopt;
  return Intention{11, m.a("toi comment") && !m.a("et toi") ? "toi comment" : "et toi", {}, false};
}

std::optional<Intention> triste(const Lu& m) {
  if (demande_une_explication(m)) return std::nullopt;
  static constexpr std::string_view ADVERBES[] = {
      "trop",  "tres",  "si",    "tellement", "vraiment", "un",     "peu",  "super",
      "hyper", "assez", "grave", "un peu",    "toujours", "encore", "tout", "bien"};
  for (std::string_view debut : {"je suis", "je me sens", "suis"}) {
    for (std::size_t p = m.ou(debut); p != MotsMessage::npos; p = m.mots.trouver(debut, p + 1)) {
      std::size_t i = p + MotsMessage::longueur(debut);
      while (i < m.taille() && parmi(m[i], ADVERBES)) ++i;
      if (i < m.taille() &&
          parmi(m[i], {"triste", "tristes", "deprime", "deprimee", "malheureux", "malheureuse"}))
        return Intention{12, "je suis triste", {}, false};
    }
  }
  return std::nullopt;
}

std::optional<Intention> ennui(const Lu& m) {
  if (demande_une_explication(m) || !m.a_un({"je m ennuie", "jm ennuie", "je m emmerde", "on s ennuie"}))
    return std::nullopt;
  return Intention{13, "je m'ennuie", {}, false};
}

std::optional<Intention> merci(const Lu& m) {
  const std::size_t p = m.ou("merci");
  if (p == MotsMessage::npos || parle_des_mots(m)) return std::nullopt;
  // "merci de fermer la porte" asks for something; "merci de ton aide" thanks.
  if (p + 1 < m.taille() && parmi(m[p + 1], {"de", "d"}) && p + 2 < m.taille() &&
      !parmi(m[p + 2], {"ton", "ta", "tes", "votre", "vos", "m", "rien", "tout", "l", "avoir"}))
    return std::nullopt;
  return Intention{14, "merci", {}, false};
}

std::optional<Intention> au_revoir(const Lu& m) {
  if (parle_des_mots(m)) return std::nullopt;
  for (std::string_view d : {"au revoir", "bye", "ciao", "tchao", "a plus", "a bientot", "a demain",
                             "bonne nuit", "a la prochaine", "a plus tard"}) {
    if (m.a(d)) {
      const bool du_tableau = d == "au revoir" || d == "bye" || d == "ciao";
      return Intention{15, du_tableau ? std::string(d) : "au revoir", {}, false};
    }
  }
  return std::nullopt;
}

// ---- rule 16: looking for a place to eat.
std::optional<Intention> restaurants(const Lu& m) {
  const auto mot_de = [&](std::string_view mot) {
    for (std::size_t i = 0; i < m.taille(); ++i) {
      const std::string& w = m[i];
      if (w == mot || (w.size() == mot.size() + 1 && w.compare(0, mot.size(), mot) == 0 &&
                       (w.back() == 's' || w.back() == 'x')))
        return true;
    }
    return false;
  };
  std::optional<std::string> d;
  for (std::string_view mot : {"restaurant", "kebab", "pizza", "sushi", "boulangerie", "cafe", "burger",
                               "menu", "resto", "pizzeria"}) {
    if (mot_de(mot)) {
      d = mot == "cafe"       ? "café"
          : mot == "resto"    ? "restaurant"
          : mot == "pizzeria" ? "pizza"
                              : std::string(mot);
      break;
    }
  }
  if (!d) return std::nullopt;
  if (m.a_un({"recette", "recettes", "cuisiner", "preparer", "histoire", "origine", "invente", "pourquoi",
              "comment"}))
    return std::nullopt;
  Intention i{16, *d, {}, false};
  for (const auto& [mot, terme] : TERMES_RESTAURANTS) {
    if (mot_de(mot) || (mot == "pizza" && mot_de("pizzeria"))) {
      i.cible = terme;
      break;
    }
  }
  i.lister = m.a_un({"trouve", "trouver", "cherche", "chercher", "montre", "montrer", "quels", "quelles",
                     "liste", "lister", "affiche", "afficher", "ou"});
  if (i.lister) return i;
  // The hint only for someone who wants to eat somewhere.
  if (mot_de("restaurant") || mot_de("resto") ||
      m.a_un({"veux", "voudrais", "envie", "faim", "manger", "mange", "commander", "commande", "aller"}))
    return i;
  return std::nullopt;
}

// ---- rules 17 and 18.
std::optional<Intention> fidelite(const Lu& m) {
  if (m.a_un({"fidelite", "mes points"}))
    return Intention{17, m.a("fidelite") ? "fidelite" : "points", {}, false};
  return std::nullopt;
}

std::optional<Intention> musique(const Lu& m) {
  if (!m.a_un({"musique", "musiques"})) return std::nullopt;
  const std::string v = m.verbe();
  const bool demande = parmi(v, {"mets", "met", "mettre", "joue", "jouer", "lance", "lancer", "allume",
                                 "allumer", "ecoute", "ecouter", "passe", "passer", "envoie", "demarre"}) ||
                       m.noyau_parmi({"musique", "de la musique", "un peu de musique", "la musique",
                                      "de la bonne musique", "une musique"});
  if (!demande) return std::nullopt;
  return Intention{18, "musique", {}, false};
}

// ---- rules 19 and 20: a backup asked for, a restore asked for.
std::optional<Intention> sauvegarde(const Lu& m) {
  if (demande_une_explication(m)) return std::nullopt;
  const std::string v = m.verbe();
  if (parmi(v, {"sauvegarde", "sauvegarder", "sauvegardes", "backup"}))
    return Intention{19, v == "backup" ? "backup" : "sauvegarde", {}, false};
  if (!parmi(v, {"fais", "faire", "lance", "lancer", "effectue", "effectuer", "demarre", "demarrer", "cree",
                 "creer", "execute", "refais", "relance", "fait"}))
    return std::nullopt;
  for (std::size_t i = m.tete + 1; i < m.fin && i <= m.tete + 4; ++i) {
    if (parmi(m[i], {"sauvegarde", "backup", "copie", "sauvegardes", "backups"}))
      return Intention{19,
                       m[i].rfind("backup", 0) == 0 ? "backup"
                       : m[i] == "copie"            ? "copie"
                                                    : "sauvegarde",
                       {},
                       false};
  }
  return std::nullopt;
}

std::optional<Intention> restaure(const Lu& m) {
  if (demande_une_explication(m)) return std::nullopt;
  const std::string v = m.verbe();
  if (parmi(v, {"restaure", "restaurer", "restaures", "restaurez"}))
    return Intention{20, "restaure", {}, false};
  if (v == "restore") return Intention{20, "restore", {}, false};
  return std::nullopt;
}

// ---- rules 22 and 23.
std::optional<Intention> identite(const Lu& m) {
  if (m.a("qui es tu")) return Intention{22, "qui es tu", {}, false};
  if (m.a("ton nom")) return Intention{22, "ton nom", {}, false};
  if (m.a_un({"tu es qui", "t es qui", "c est qui toi", "qui est tu", "qui etes vous", "vous etes qui",
              "comment tu t appelles", "comment tu t appelle", "comment t appelles tu",
              "tu t appelles comment", "tu t appelle comment", "t appelles comment"}))
    return Intention{22, "qui es tu", {}, false};
  return std::nullopt;
}

std::optional<Intention> blague(const Lu& m) {
  if (!m.a_un({"blague", "blagues"}) || m.a_un({"sans blague", "c est une blague", "c est pas une blague",
                                                "quelle blague", "c etait une blague"}))
    return std::nullopt;
  return Intention{23, "blague", {}, false};
}

}  // namespace

std::optional<Intention> lire_precis(std::string_view texte, bool restauration_en_attente) {
  const Lu m(texte);
  if (auto d = danger(m)) return Intention{1, *d, {}, false};
  for (auto regle : {fermer, ouvrir, news, agents, heure, date, notes, salut, ca_va, et_toi, triste, ennui,
                     merci, au_revoir, restaurants, fidelite, musique, sauvegarde, restaure}) {
    if (auto i = regle(m)) return i;
  }
  if (restauration_en_attente) {
    if (const auto mot = confirmation(m.c)) return Intention{21, std::string(*mot), {}, false};
  }
  if (auto i = identite(m)) return i;
  return blague(m);
}

}  // namespace nerio
