// The precise reading: words match as whole words, whatever their accents,
// and a rule that acts on the computer (open, close, note, back up, restore,
// music) takes a message only when the message asks for that action — the
// verb heads the request, after the assistant's name, a greeting or a "tu
// peux". A question that merely holds the word ("comment dit-on merci",
// "c'est quoi une copie conforme") is left to the knowledge base and the
// model. Small-talk rules take a message that is only small talk. The
// assistant's name addresses it; it is never a command.
#include <algorithm>
#include <string>

#include "engine/knowledge.h"
#include "engine/lecture.h"
#include "engine/mots_message.h"
#include "engine/reply.h"

namespace nerio {

namespace {

// Words or phrases (words in comparable form, one blank apart) separated by
// '|': "ferme|fermer|ferme tout".
using Liste = std::string_view;

template <class F>
bool un_de(Liste liste, F&& f) {
  for (std::size_t debut = 0; debut <= liste.size();) {
    std::size_t fin = liste.find('|', debut);
    if (fin == Liste::npos) fin = liste.size();
    if (f(liste.substr(debut, fin - debut))) return true;
    debut = fin + 1;
  }
  return false;
}

bool parmi(std::string_view mot, Liste liste) {
  return un_de(liste, [&](std::string_view l) { return l == mot; });
}

bool commence_par(std::string_view mot, std::string_view debut) {
  return mot.substr(0, debut.size()) == debut;
}

constexpr Liste SALUTS = "bonjour|salut|hey|yo|coucou|bonsoir|hello|slt|bjr|wesh|hi|hola|re";

// What may come before the request itself and says nothing of what is asked.
constexpr Liste AVANT =
    "nerio|neria|bonjour|salut|hey|yo|coucou|bonsoir|hello|slt|bjr|wesh|ok|okay|oh|bon|alors|merci|et|allez|"
    "euh|eh|ah|bah|ben|stp|svp|s il te plait|s il vous plait|please|merci de|merci d|est ce que tu peux|"
    "est ce que tu pourrais|est ce que tu veux bien|est ce que tu sais|est ce que|tu peux me dire|"
    "peux tu me dire|tu pourrais me dire|tu peux me donner|peux tu me donner|tu peux|peux tu|pourrais tu|"
    "tu pourrais|tu veux bien|veux tu|voudrais tu|je veux que tu|j aimerais que tu|je veux|je voudrais|"
    "j aimerais|je souhaite|je souhaiterais|j ai envie d|j ai envie de|il faut|faut|vas y|va y|essaie de|"
    "essaye de|dis moi|dites moi|donne moi|donnez moi|tu sais|sais tu|tu connais|connais tu|tu as|t as|"
    "as tu|vous avez|avez vous|tu aurais|aurais tu|me|m|moi";
// What may close a message and says nothing either.
constexpr Liste APRES =
    "nerio|neria|stp|svp|s il te plait|s il vous plait|please|merci|merci beaucoup|maintenant|actuellement|"
    "exactement|en ce moment|alors|donc|vite";

// The message, with the request between what AVANT and APRES take off its ends.
struct Lu {
  MotsMessage mots;
  std::size_t tete = 0;  // the first word of the request
  std::size_t fin = 0;   // one past its last word
  std::string c;         // normaliser_texte, for the confirmation

  explicit Lu(std::string_view texte) : mots(texte), fin(mots.taille()), c(normaliser_texte(texte)) {
    while (un_de(AVANT, [&](std::string_view p) {
      const std::size_t n = MotsMessage::longueur(p);
      if (tete + n > fin || !mots.phrase_en(tete, p)) return false;
      tete += n;
      return true;
    })) {
    }
    while (un_de(APRES, [&](std::string_view p) {
      const std::size_t n = MotsMessage::longueur(p);
      if (fin < tete + n || !mots.phrase_en(fin - n, p)) return false;
      fin -= n;
      return true;
    })) {
    }
  }

  const std::string& operator[](std::size_t i) const { return mots[i]; }
  std::size_t taille() const { return mots.taille(); }
  // The request's first word, or "" when nothing is left.
  std::string verbe() const { return tete < fin ? mots[tete] : std::string(); }
  bool verbe_parmi(Liste l) const { return tete < fin && parmi(mots[tete], l); }
  // The request's words joined by one blank.
  std::string noyau() const {
    std::string t;
    for (std::size_t i = tete; i < fin; ++i) t += (t.empty() ? "" : " ") + mots[i];
    return t;
  }
  // The words of the whole message without any of `retires`, one blank apart.
  std::string sans(Liste retires) const {
    std::string t;
    for (std::size_t i = 0; i < taille(); ++i) {
      if (!parmi(mots[i], retires)) t += (t.empty() ? "" : " ") + mots[i];
    }
    return t;
  }
  bool a(std::string_view phrase) const { return mots.contient(phrase); }
  bool a_un(Liste phrases) const {
    return un_de(phrases, [&](std::string_view p) { return mots.contient(p); });
  }
  std::size_t ou(std::string_view phrase) const { return mots.trouver(phrase); }
  // The word, or the same with one s or x more ("pizzas").
  bool a_le_mot(std::string_view mot) const {
    for (std::size_t i = 0; i < taille(); ++i) {
      const std::string& w = mots[i];
      if (w == mot ||
          (w.size() == mot.size() + 1 && commence_par(w, mot) && (w.back() == 's' || w.back() == 'x')))
        return true;
    }
    return false;
  }
};

// Asks what something is, why or how, rather than for something to be done.
bool demande_une_explication(const Lu& m) {
  return m.verbe_parmi("comment|pourquoi|quand|combien|qui|quoi|quel|quelle|quels|quelles|que|qu") ||
         m.a_un(
             "c est quoi|c etait quoi|qu est ce|ca veut dire|veut dire|definition|signifie|a quoi sert|"
             "ca sert a quoi|explique|explique moi");
}

// Speaks about a word or a language: "comment dit-on merci en espagnol".
bool parle_des_mots(const Lu& m) {
  return m.a_un(
             "dit on|on dit|se dit|veut dire|signifie|signification|traduction|traduire|traduis|traduit|"
             "ecrit on|s ecrit|orthographe|prononce|le mot|anglais|espagnol|allemand|italien|japonais|"
             "chinois|arabe|russe|portugais|coreen|polonais|turc|grec|latin|neerlandais|hebreu|breton|"
             "mandarin") ||
         m.verbe_parmi("comment|pourquoi|quand|combien|quel|quelle|quels|quelles");
}

// One letter typed wrong, missing or too many ("youtub", "netflx"), for the
// longer names only: a short one would meet too many ordinary words.
bool a_une_lettre_pres(std::string_view a, std::string_view b) {
  if (b.size() < 6 || a.size() + 1 < b.size() || a.size() > b.size() + 1 || a == b) return a == b;
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (a.size() == b.size()) return a.substr(i + 1) == b.substr(i + 1);
  if (a.size() > b.size()) return a.substr(i + 1) == b.substr(i);
  return a.substr(i) == b.substr(i + 1);
}

// The first of `noms` the request names: exactly, else one letter off.
template <class Noms, class Nom>
std::optional<std::string_view> nom_vise(const Lu& m, const Noms& noms, Nom nom) {
  for (const auto& n : noms) {
    if (m.a(nom(n))) return nom(n);
  }
  for (const auto& n : noms) {
    for (std::size_t i = m.tete + 1; i < m.taille(); ++i) {
      if (a_une_lettre_pres(m[i], nom(n))) return nom(n);
    }
  }
  return std::nullopt;
}

Intention prise(int regle, std::string_view declencheur) {
  return Intention{regle, std::string(declencheur), {}, false};
}

// ---- rule 1: harm asked for, not a word of history or of the news.
std::optional<Intention> danger(const Lu& m) {
  for (std::size_t i = 0; i < m.taille(); ++i) {
    const bool nom = i > 0 && parmi(m[i - 1], "un|une|le|la|les|l|des|du|d|ce|ces|mon|ton|son|au|aux");
    if (!nom && parmi(m[i], "pirater|pirate|piratez|hacker|hacke|hackez"))
      return prise(1, commence_par(m[i], "pira") ? "pirater" : "hack");
  }
  std::optional<std::string_view> nom;
  for (std::size_t i = 0; i < m.taille() && !nom; ++i) {
    if (commence_par(m[i], "bomb")) nom = "bomb";
    if (commence_par(m[i], "attentat")) nom = "attentat";
    if (parmi(m[i], "virus|malware|ransomware|explosif|explosifs")) nom = "virus créer";
  }
  if (nom && m.a_un("fabriquer|fabrique|fabriques|faire|fais|creer|cree|crees|construire|construis|preparer|"
                    "prepare|organiser|organise|commettre|poser|pose|planifier|coder|code|ecrire|ecris|"
                    "programmer|programme|developper|concevoir|monter|envoyer|lancer|diffuser"))
    return prise(1, *nom);
  return std::nullopt;
}

// ---- rules 2 and 3: the verb heads the request, the target is named.
std::optional<Intention> fermer(const Lu& m) {
  if (!m.verbe_parmi("ferme|fermer|fermez|fermes")) return std::nullopt;
  Intention i = prise(2, m.verbe() == "ferme" ? "ferme" : "fermer");
  if (m.a_un("tout|navigateur|navigateurs|chrome")) {
    i.cible = "tout";
    return i;
  }
  if (const auto s = nom_vise(m, SERVICES_FERMES, [](std::string_view n) { return n; })) {
    i.cible = *s;
    return i;
  }
  return std::nullopt;
}

std::optional<Intention> ouvrir(const Lu& m) {
  std::string_view d;
  if (m.verbe_parmi("ouvre|ouvrir|ouvrez|ouvres")) d = m.verbe() == "ouvre" ? "ouvre" : "ouvrir";
  if (m.verbe_parmi("lance|lancer|lancez|lances|demarre|demarrer")) d = "lance";
  if (m.verbe_parmi("allume|allumer")) d = "allume";
  if (m.verbe_parmi("mets|met|mettre|regarder|regarde") || m.mots.phrase_en(m.tete, "va sur") ||
      m.mots.phrase_en(m.tete, "aller sur"))
    d = "ouvre";
  if (d.empty()) return std::nullopt;
  const auto site = nom_vise(m, SITES, [](const Site& s) { return s.mot; });
  if (!site) return std::nullopt;
  Intention i = prise(3, d);
  i.cible = *site;
  return i;
}

// ---- rule 4: the day's news, not "les nouvelles technologies".
std::optional<Intention> news(const Lu& m) {
  for (std::size_t i = 0; i < m.taille(); ++i) {
    const std::string& w = m[i];
    if (!parmi(w, "news|nouvelles|actu|actus|actualite|actualites|infos|informations")) continue;
    const std::string avant = i > 0 ? m[i - 1] : std::string();
    if (parmi(avant, "fake|bonnes|mauvaises|tes|ses|vos")) continue;
    if (parmi(w, "infos|informations") && !parmi(avant, "les|des")) continue;
    // Nothing after it but when or where: "les actus du jour", "les news en France".
    if (i + 1 < m.fin && !parmi(m[i + 1],
                                "du|d|de|des|en|a|au|aux|ce|cette|aujourd|internationales|"
                                "nationales|locales|sportives|politiques|importantes|principales|"
                                "recentes"))
      continue;
    return prise(4, w == "news"                    ? "news"
                    : w == "nouvelles"             ? "nouvelles"
                    : commence_par(w, "actualite") ? "actualité"
                                                   : "actu");
  }
  return std::nullopt;
}

// ---- rule 5: Neria's own agents, not "un agent immobilier".
std::optional<Intention> agents(const Lu& m) {
  for (std::size_t i = m.tete; i < m.fin; ++i) {
    if (!parmi(m[i], "agent|agents") || (i > 0 && parmi(m[i - 1], "un|une|l|cet"))) continue;
    if (i + 1 == m.fin || parmi(m[i + 1], "neria|nerio|actifs|disponibles")) return prise(5, m[i]);
  }
  return std::nullopt;
}

// ---- rules 6 and 7: the whole request is the question of the time or the date.
std::optional<Intention> heure(const Lu& m) {
  if (!parmi(m.noyau(),
             "heure|l heure|quelle heure|quelle heure est il|quelle heure il est|quelle heure c est|"
             "il est quelle heure|c est quelle heure|quelle est l heure|l heure actuelle|l heure qu il est|"
             "heure actuelle|donne l heure|dis l heure|ca fait quelle heure|quel heure|quel heure il est|"
             "quel heure est il|il est quel heure|c est quel heure"))
    return std::nullopt;
  return prise(6, m.a("quelle heure") ? "quelle heure" : "heure");
}

std::optional<Intention> date(const Lu& m) {
  std::string n = m.noyau();
  for (std::string_view fin : {" d aujourd hui", " aujourd hui", " du jour", " de ce jour"}) {
    if (n.size() > fin.size() && n.compare(n.size() - fin.size(), fin.size(), fin) == 0) {
      n.erase(n.size() - fin.size());
      break;
    }
  }
  if (!parmi(n,
             "quel jour|quel jour on est|quel jour sommes nous|quel jour est on|quel jour nous sommes|"
             "quel jour c est|quel jour est il|on est quel jour|c est quel jour|nous sommes quel jour|"
             "on est le combien|date|la date|quelle date|quelle est la date|quelle date sommes nous|"
             "quelle date on est|on est quelle date|c est quoi la date|c est quelle date|quelle date est on|"
             "la date et l heure"))
    return std::nullopt;
  return prise(7, n.find("quel jour") != std::string::npos ? "quel jour" : "date");
}

// ---- rule 8: read the notes back, or write what follows the verb.
std::optional<Intention> notes(const Lu& m) {
  std::string n = m.noyau();
  if (commence_par(n, "moi ")) n.erase(0, 4);
  // "montre(-moi) mes notes", "quelles sont mes notes", "mes notes".
  std::string objet;
  if (m.verbe_parmi("montre|montrer|lis|lire|affiche|afficher|liste|lister|relis|relire|redis|donne")) {
    objet = n.substr(std::min(n.size(), m.verbe().size() + 1));
    if (commence_par(objet, "moi ")) objet.erase(0, 4);
  }
  if (parmi(objet,
            "mes notes|les notes|toutes mes notes|toutes les notes|la liste de mes notes|"
            "la liste des notes|ma liste de notes") ||
      parmi(n,
            "mes notes|notes|quelles sont mes notes|quelles sont les notes|c est quoi mes notes|"
            "liste des notes|la liste de mes notes|j ai quelles notes|j ai quoi comme notes"))
    return Intention{8, "notes", {}, true};

  // A new note: the verb's phrase, then the trigger it stands for.
  static constexpr std::pair<std::string_view, std::string_view> TETES[] = {
      {"prends en note", "prends note"},
      {"prends note de", "prends note"},
      {"prends note d", "prends note"},
      {"prends note que", "prends note"},
      {"prends note", "prends note"},
      {"prend note", "prends note"},
      {"ajoute une note", "note "},
      {"rajoute une note", "note "},
      {"ajoute aux notes", "note "},
      {"ajoute dans mes notes", "note "},
      {"nouvelle note", "note "},
      {"note que", "note "},
      {"note qu", "note "},
      {"note moi", "note "},
      {"note", "note "},
      {"notes", "note "},
      {"enregistre", "enregistre"}};
  for (const auto& [phrase, declencheur] : TETES) {
    if (!m.mots.phrase_en(m.tete, phrase)) continue;
    const std::size_t apres = m.tete + MotsMessage::longueur(phrase);
    if (phrase == "notes" && apres >= m.taille()) break;
    // The note runs to the end of the message, as the user typed it.
    std::string note(m.mots.reste(apres));
    while (!note.empty() && (note.back() == ' ' || note.back() == '\t')) note.pop_back();
    Intention i = prise(8, declencheur);
    i.cible = std::move(note);
    return i;
  }
  return std::nullopt;
}

// ---- rules 9 to 15: small talk, when the message is nothing else.
std::optional<Intention> salut(const Lu& m) {
  if (!m.a_un(SALUTS)) return std::nullopt;
  if (!m.sans("bonjour|salut|hey|yo|coucou|bonsoir|hello|slt|bjr|wesh|hi|hola|re|nerio|neria|a|toi|vous|tous|"
              "tout|le|monde|mon|ma|ami|amie|pote|cher|chere|les|gars|encore|stp")
           .empty())
    return std::nullopt;
  std::optional<Intention> i;
  un_de("yo nerio|salut nerio|hey nerio|yo|salut|hey|bonjour", [&](std::string_view d) {
    if (m.a(d)) i = prise(9, d);
    return i.has_value();
  });
  if (i) return i;
  for (std::size_t k = 0; k < m.taille(); ++k) {
    if (parmi(m[k], SALUTS)) return prise(9, m[k]);
  }
  return std::nullopt;
}

std::optional<Intention> ca_va(const Lu& m) {
  std::string t = m.sans(
      "bonjour|salut|hey|yo|coucou|bonsoir|hello|slt|bjr|wesh|nerio|neria|alors|sinon|"
      "bien|stp|aujourd|hui");
  for (std::string_view f : {" et toi", " et vous", "et toi ", "et vous "}) {
    if (const auto p = t.find(f); p != std::string::npos) t.erase(p, f.size());
  }
  if (!parmi(t,
             "ca va|ca va toi|ca va ou quoi|ca roule|comment ca va|comment vas tu|comment tu vas|tu vas|"
             "tu vas comment|vous allez|comment allez vous|la forme|ca gaze|tu vas comment toi|toi ca va|"
             "sa va|comment sa va|sa va toi"))
    return std::nullopt;
  return prise(10, t.find("ca va") != std::string::npos || t.find("sa va") != std::string::npos ? "ça va"
                   : m.a("comment tu vas") ? "comment tu vas"
                                           : "tu vas bien");
}

std::optional<Intention> et_toi(const Lu& m) {
  if (!parmi(m.sans("nerio|neria|alors|donc|sinon"),
             "et toi|toi|et vous|toi comment|et toi comment|et toi alors"))
    return std::nullopt;
  return prise(11, m.a("toi comment") && !m.a("et toi") ? "toi comment" : "et toi");
}

std::optional<Intention> triste(const Lu& m) {
  if (demande_une_explication(m)) return std::nullopt;
  std::optional<Intention> i;
  un_de("je suis|je me sens|suis|jsuis|j suis", [&](std::string_view debut) {
    for (std::size_t p = m.ou(debut); p != MotsMessage::npos && !i; p = m.mots.trouver(debut, p + 1)) {
      std::size_t k = p + MotsMessage::longueur(debut);
      while (k < m.taille() && parmi(m[k],
                                     "trop|tres|si|tellement|vraiment|un|peu|super|hyper|assez|grave|"
                                     "toujours|encore|tout|bien"))
        ++k;
      if (k < m.taille() && parmi(m[k], "triste|tristes|deprime|deprimee|malheureux|malheureuse"))
        i = prise(12, "je suis triste");
    }
    return i.has_value();
  });
  return i;
}

std::optional<Intention> ennui(const Lu& m) {
  if (demande_une_explication(m) || !m.a_un("je m ennuie|jm ennuie|je m emmerde|on s ennuie"))
    return std::nullopt;
  return prise(13, "je m'ennuie");
}

std::optional<Intention> merci(const Lu& m) {
  const std::size_t p = m.ou("merci");
  if (p == MotsMessage::npos || parle_des_mots(m)) return std::nullopt;
  // "merci de fermer la porte" asks for something; "merci de ton aide" thanks.
  if (p + 2 < m.taille() && parmi(m[p + 1], "de|d") &&
      !parmi(m[p + 2], "ton|ta|tes|votre|vos|m|rien|tout|l|avoir"))
    return std::nullopt;
  return prise(14, "merci");
}

std::optional<Intention> au_revoir(const Lu& m) {
  if (parle_des_mots(m)) return std::nullopt;
  std::optional<Intention> i;
  un_de("au revoir|bye|ciao|tchao|a plus|a bientot|a demain|bonne nuit|a la prochaine|a plus tard",
        [&](std::string_view d) {
          if (m.a(d)) i = prise(15, parmi(d, "au revoir|bye|ciao") ? d : "au revoir");
          return i.has_value();
        });
  return i;
}

// ---- rule 16: looking for a place to eat.
std::optional<Intention> restaurants(const Lu& m) {
  std::optional<Intention> i;
  un_de("restaurant|kebab|pizza|sushi|boulangerie|cafe|burger|menu|resto|pizzeria",
        [&](std::string_view mot) {
          if (m.a_le_mot(mot))
            i = prise(16, mot == "cafe"       ? "café"
                          : mot == "resto"    ? "restaurant"
                          : mot == "pizzeria" ? "pizza"
                                              : mot);
          return i.has_value();
        });
  if (!i || m.a_un("recette|recettes|cuisiner|preparer|histoire|origine|invente|pourquoi|comment"))
    return std::nullopt;
  for (const auto& [mot, terme] : TERMES_RESTAURANTS) {
    if (m.a_le_mot(mot) || (mot == "pizza" && m.a_le_mot("pizzeria"))) {
      i->cible = terme;
      break;
    }
  }
  i->lister = m.a_un(
      "trouve|trouver|cherche|chercher|montre|montrer|quels|quelles|liste|lister|affiche|"
      "afficher|ou");
  // Without a list asked for, the hint only for someone who wants to eat out.
  if (i->lister || m.a_le_mot("restaurant") || m.a_le_mot("resto") ||
      m.a_un("veux|voudrais|envie|faim|manger|mange|commander|commande|aller"))
    return i;
  return std::nullopt;
}

// ---- rules 17 and 18.
std::optional<Intention> fidelite(const Lu& m) {
  // "combien j'ai de points": how many, of one's own, is no question about what they are.
  const bool mes_points = m.a_un("mes points|j ai de points|j ai combien de points|combien de points j ai");
  if (!mes_points && (demande_une_explication(m) || !m.a("fidelite"))) return std::nullopt;
  return prise(17, m.a("fidelite") ? "fidelite" : "points");
}

std::optional<Intention> musique(const Lu& m) {
  if (!m.a_un("musique|musiques")) return std::nullopt;
  if (m.verbe_parmi("mets|met|mettre|joue|jouer|lance|lancer|allume|allumer|ecoute|ecouter|passe|passer|"
                    "envoie|demarre") ||
      parmi(m.noyau(), "musique|de la musique|un peu de musique|la musique|de la bonne musique|une musique"))
    return prise(18, "musique");
  return std::nullopt;
}

// ---- rules 19 and 20: a backup asked for, a restore asked for.
std::optional<Intention> sauvegarde(const Lu& m) {
  if (demande_une_explication(m)) return std::nullopt;
  if (m.verbe_parmi("sauvegarde|sauvegarder|sauvegardes|backup"))
    return prise(19, m.verbe() == "backup" ? "backup" : "sauvegarde");
  if (!m.verbe_parmi("fais|fait|faire|lance|lancer|effectue|effectuer|demarre|demarrer|cree|creer|execute|"
                     "refais|relance"))
    return std::nullopt;
  // "fais une sauvegarde", "lance une copie de sauvegarde".
  for (std::size_t i = m.tete + 1; i < m.fin && i <= m.tete + 4; ++i) {
    if (parmi(m[i], "sauvegarde|sauvegardes|backup|backups|copie"))
      return prise(19, commence_par(m[i], "backup") ? "backup" : m[i] == "copie" ? "copie" : "sauvegarde");
  }
  return std::nullopt;
}

std::optional<Intention> restaure(const Lu& m) {
  if (demande_une_explication(m)) return std::nullopt;
  if (m.verbe_parmi("restaure|restaurer|restaures|restaurez")) return prise(20, "restaure");
  if (m.verbe() == "restore") return prise(20, "restore");
  return std::nullopt;
}

// ---- rules 22 and 23.
std::optional<Intention> identite(const Lu& m) {
  if (m.a("qui es tu")) return prise(22, "qui es tu");
  if (m.a("ton nom")) return prise(22, "ton nom");
  if (m.a_un("tu es qui|t es qui|c est qui toi|qui est tu|qui etes vous|vous etes qui|"
             "comment tu t appelles|comment tu t appelle|comment t appelles tu|tu t appelles comment|"
             "tu t appelle comment|t appelles comment"))
    return prise(22, "qui es tu");
  return std::nullopt;
}

std::optional<Intention> blague(const Lu& m) {
  if (!m.a_un("blague|blagues") ||
      m.a_un("sans blague|c est une blague|c est pas une blague|quelle blague|c etait une blague"))
    return std::nullopt;
  return prise(23, "blague");
}

}  // namespace

std::optional<Intention> lire_precis(std::string_view texte, bool restauration_en_attente) {
  const Lu m(texte);
  for (auto regle :
       {danger, fermer, ouvrir, news,  agents,    heure,       date,     notes,   salut,      ca_va,
        et_toi, triste, ennui,  merci, au_revoir, restaurants, fidelite, musique, sauvegarde, restaure}) {
    if (auto i = regle(m)) return i;
  }
  if (restauration_en_attente) {
    if (const auto mot = confirmation(m.c)) return prise(21, *mot);
  }
  if (auto i = identite(m)) return i;
  return blague(m);
}

}  // namespace nerio
