/*
 * Recognises French requests about timers, alarms and reminders, carries them out on a
 * MagasinMinuteurs and words the replies. repondre_minuteur splits the message into a Phrase,
 * finds nouns and verbs by position, then cancels, sets or lists, in an order that settles
 * phrasings that overlap. The setting functions build a Minuteur and hand it to enregistrer, which
 * stores it and writes the confirmation. Searches return the number of words for "not found", so
 * an index means something only when it is below that. The current time is passed in by the caller
 * throughout.
 */
#include "engine/commande_minuteur.h"

#include <algorithm>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "engine/knowledge.h"

namespace nerio {

namespace {

// Added to the current time by repousser.
constexpr std::chrono::minutes REPORT{5};

bool parmi(const std::string& mot, std::initializer_list<std::string_view> liste) {
  return std::find(liste.begin(), liste.end(), mot) != liste.end();
}

// Any index is accepted, including one that wrapped below zero: out of range gives an empty word,
// which is in none of the lists. Callers can therefore look at neighbours such as i + 1 or i - 1
// without testing bounds. The empty word is static because a reference to it is returned.
const std::string& mot(const Phrase& p, std::size_t i) {
  static const std::string vide;
  return i < p.mots.size() ? p.mots[i].plie : vide;
}

// The first word of the list, or the phrase's size.
std::size_t chercher(const Phrase& p, std::initializer_list<std::string_view> liste, std::size_t depuis = 0) {
  for (std::size_t i = depuis; i < p.mots.size(); ++i) {
    if (parmi(p.mots[i].plie, liste)) return i;
  }
  return p.mots.size();
}

// These lists are compared with the folded words, so entries are written in lower case without
// accents: "reveil", not "réveil". An accented entry would match nothing.
const std::initializer_list<std::string_view> NOMS_MINUTEUR = {"minuteur", "minuteurs", "minuterie"};
const std::initializer_list<std::string_view> NOMS_REVEIL = {"reveil", "reveils", "alarme", "alarmes"};
const std::initializer_list<std::string_view> NOMS_RAPPEL = {"rappel", "rappels"};
const std::initializer_list<std::string_view> VERBES_ANNULER = {
    "annule", "annuler", "annules", "supprime", "supprimer", "efface",  "effacer",   "enleve",    "enlever",
    "retire", "retirer", "arrete",  "arreter",  "stoppe",    "stopper", "desactive", "desactiver"};
const std::initializer_list<std::string_view> VERBES_POSER = {
    "mets",  "met",    "mettre",    "lance",      "lancer", "demarre", "demarrer",
    "regle", "regler", "programme", "programmer", "fais",   "faire",   "cree",
    "creer", "ajoute", "ajouter",   "pose",       "poser",  "active",  "activer"};
const std::initializer_list<std::string_view> INDICES_LISTE = {
    "quels",   "quelles", "quel",     "quelle", "liste", "lister", "montre",
    "montrer", "affiche", "afficher", "mes",    "cours", "combien"};

// "rappelle-moi", "tu peux me rappeler", "réveille-moi": the verb's position.
std::size_t verbe_pour_moi(const Phrase& p, std::initializer_list<std::string_view> formes) {
  for (std::size_t i = 0; i < p.mots.size(); ++i) {
    if (!parmi(p.mots[i].plie, formes)) continue;
    // The pronoun makes it a request: "rappelle-moi" and "tu peux me rappeler" count, "je rappelle
    // que" does not. The search goes on past a form without a pronoun.
    if (mot(p, i + 1) == "moi" || (i > 0 && (mot(p, i - 1) == "me" || mot(p, i - 1) == "m"))) return i;
  }
  return p.mots.size();
}

// Folds stored text the way the words of a Phrase are folded, so that the two can be compared.
std::string plie(std::string_view texte) {
  return plier_accents(text::minuscules(texte));
}

// What is left once the command and its moment are taken out: "de payer le
// loyer" -> "payer le loyer".
std::string objet_du_rappel(const Phrase& p, std::vector<bool> pris, std::size_t verbe) {
  // `pris` is this function's own copy, marked further word by word; it may be shorter than the
  // sentence, hence the bound. `verbe` is the position of the verb or, for "mets un rappel", of
  // the noun.
  const auto prendre = [&](std::size_t i) {
    if (i < pris.size()) pris[i] = true;
  };
  prendre(verbe);
  if (mot(p, verbe + 1) == "moi") prendre(verbe + 1);
  if (verbe > 0 && (mot(p, verbe - 1) == "me" || mot(p, verbe - 1) == "m")) prendre(verbe - 1);
  // Politeness and the way in before the verb: "tu peux", "nerio,", "mets un".
  for (std::size_t i = 0; i < verbe && i < pris.size(); ++i) {
    if (parmi(mot(p, i), {"tu", "peux", "pourrais", "peut", "stp", "svp", "nerio", "neria", "un", "une",
                          "moi", "est", "ce", "que", "qu", "merci", "de", "d"}) ||
        parmi(mot(p, i), VERBES_POSER))
      prendre(i);
  }
  for (std::size_t i = 0; i < p.mots.size(); ++i) {
    if (parmi(mot(p, i), {"stp", "svp"})) prendre(i);
    // "s'il te plaît" is four words, s, il, te, plait, and is taken only as a whole, so that a
    // "te" or "il" elsewhere stays in the object. i >= 3 keeps i - 3 from wrapping in the loop
    // below.
    if (mot(p, i) == "plait" && i >= 3 && mot(p, i - 1) == "te" && mot(p, i - 2) == "il" &&
        mot(p, i - 3) == "s") {
      for (std::size_t k = i - 3; k <= i; ++k) prendre(k);
    }
  }
  std::string r = text::sans_blancs(reste(p, pris));
  // Removing one opening can uncover another, so the list is tried again until a pass removes
  // nothing: ", de payer" loses ", " in the first pass and "de " in the second.
  bool encore = true;
  while (encore) {
    encore = false;
    for (std::string_view debut : {"de ", "d'", "qu'", "que ", "pour ", ", ", ": "}) {
      if (r.rfind(debut, 0) == 0) {
        r = text::sans_blancs(r.substr(debut.size()));
        encore = true;
      }
    }
  }
  // Only ASCII characters are compared, so removing single bytes from the end cannot split an
  // accented letter.
  while (!r.empty() &&
         (r.back() == '.' || r.back() == '!' || r.back() == '?' || r.back() == ',' || r.back() == ' '))
    r.pop_back();
  return r;
}

// "à 14:32" the same day, "demain à 01:10" otherwise.
std::string fin(Instant t, Instant maintenant) {
  std::string j = jour_et_heure(t, maintenant);
  constexpr std::string_view AUJOURDHUI = "aujourd'hui ";
  if (j.rfind(AUJOURDHUI, 0) == 0) j.erase(0, AUJOURDHUI.size());
  return j;
}

std::string nom_de(const Minuteur& m) {
  switch (m.genre) {
    case GenreMinuteur::Minuteur:
      return "Minuteur de " + duree_en_clair(m.duree);
    case GenreMinuteur::Reveil:
      return "Réveil";
    case GenreMinuteur::Rappel:
      return "Rappel « " + m.objet + " »";
  }
  return {};
}

// Stamps the creation time and stores the entry; the confirmation is built from what the store
// returns. A std::system_error becomes a reply giving its reason, so no success is announced for
// an entry that was not saved.
std::string enregistrer(MagasinMinuteurs& magasin, Minuteur m, Instant maintenant) {
  m.cree = maintenant;
  try {
    m = magasin.ajouter(std::move(m));
  } catch (const std::system_error& e) {
    return "❌ Je n'ai pas pu l'enregistrer : " + std::string(e.what());
  }
  switch (m.genre) {
    case GenreMinuteur::Minuteur:
      return "⏲️ Minuteur de " + duree_en_clair(m.duree) + " lancé (fin " + fin(m.echeance, maintenant) +
             ").";
    case GenreMinuteur::Reveil:
      return "⏰ Réveil réglé pour " + jour_et_heure(m.echeance, maintenant) + ".";
    case GenreMinuteur::Rappel:
      return "🔔 Rappel noté pour " + jour_et_heure(m.echeance, maintenant) + " : " + m.objet + ".";
  }
  return {};
}

std::string poser_minuteur(const Phrase& p, std::size_t nom_minuteur, MagasinMinuteurs& magasin,
                           Instant maintenant) {
  std::optional<DureeLue> d;
  // The words after the noun have priority, as in "minuteur de 5 minutes"; those before it are
  // tried only when nothing was found, as in "mets 5 minutes de minuteur".
  for (std::size_t i = nom_minuteur + 1; i < p.mots.size() && !d; ++i) d = lire_duree(p, i);
  for (std::size_t i = 0; i < nom_minuteur && !d; ++i) d = lire_duree(p, i);
  if (!d) return "⏲️ Pour combien de temps ? Par exemple « minuteur de 5 minutes ».";
  // Zero would make the due time equal to the current time.
  if (d->duree.count() == 0) return "⚠️ Un minuteur de zéro ne se décompte pas : donne-moi une durée.";
  Minuteur m;
  m.genre = GenreMinuteur::Minuteur;
  m.duree = d->duree;
  m.echeance = maintenant + d->duree;
  return enregistrer(magasin, std::move(m), maintenant);
}

std::string poser_reveil(const Phrase& p, MagasinMinuteurs& magasin, Instant maintenant) {
  const MomentLu moment = lire_moment(p, maintenant);
  // Two different failures: no time in the sentence leads to a question, while a time that was
  // found but cannot be used leads to the reason given by lire_moment.
  if (!moment.trouve) return "⏰ À quelle heure ? Par exemple « réveille-moi à 7 h 30 ».";
  if (!moment.quand) return "⚠️ " + moment.raison;
  Minuteur m;
  m.genre = GenreMinuteur::Reveil;
  m.echeance = *moment.quand;
  return enregistrer(magasin, std::move(m), maintenant);
}

std::string poser_rappel(const Phrase& p, std::size_t verbe, MagasinMinuteurs& magasin, Instant maintenant) {
  const MomentLu moment = lire_moment(p, maintenant);
  // The order of the replies counts: an unusable time is reported first, then a missing object,
  // then a missing time, whose example can by then quote the object.
  if (moment.trouve && !moment.quand) return "⚠️ " + moment.raison;
  const std::string objet = objet_du_rappel(p, moment.pris, verbe);
  if (objet.empty()) {
    return "🔔 De quoi dois-je te rappeler ? Par exemple « rappelle-moi dans 10 minutes d'appeler maman ».";
  }
  if (!moment.trouve) return "🔔 Quand ? Par exemple « rappelle-moi demain à 9 h de " + objet + " ».";
  Minuteur m;
  m.genre = GenreMinuteur::Rappel;
  m.objet = objet;
  // The value is present: the returns above have dealt with both a time not found and a time found
  // without a value.
  m.echeance = *moment.quand;
  return enregistrer(magasin, std::move(m), maintenant);
}

std::string lister(const MagasinMinuteurs& magasin, Instant maintenant) {
  const auto liste = magasin.lister();
  if (liste.empty()) return "📋 Aucun minuteur, réveil ou rappel en cours.";
  std::string r = "📋 En cours :";
  for (const auto& m : liste) r += "\n" + ligne_minuteur(m, maintenant);
  return r;
}

std::string annuler(const Phrase& p, std::size_t nom, GenreMinuteur genre, MagasinMinuteurs& magasin,
                    Instant maintenant) {
  // Everything of the kind goes for "tous", "toutes" or a plural after "les", as in "annule les
  // minuteurs". The noun is never empty here, so back() is valid, and if it is the first word, nom
  // - 1 wraps and mot gives an empty word.
  const bool tous = chercher(p, {"tous", "toutes"}) < p.mots.size() ||
                    (mot(p, nom).back() == 's' && mot(p, nom - 1) == "les");
  // "annule le rappel de maman", "annule le minuteur de 5 minutes".
  std::optional<std::chrono::seconds> duree;
  std::vector<std::string> mots_filtre;
  if (parmi(mot(p, nom + 1), {"de", "d", "du", "pour"})) {
    // A duration selects among timers only; for the other kinds, or without a duration, the words
    // that follow become a filter on the object.
    if (const auto d = lire_duree(p, nom + 2); d && genre == GenreMinuteur::Minuteur) {
      duree = d->duree;
    } else {
      // Small linking words are left out because they say nothing about which entry is meant:
      // "annule le rappel de maman" filters on "maman" alone.
      for (std::size_t i = nom + 2; i < p.mots.size(); ++i) {
        if (!parmi(mot(p, i), {"le", "la", "l", "les", "de", "d", "du", "des", "a", "au", "stp", "svp"}))
          mots_filtre.push_back(mot(p, i));
      }
    }
  }
  // The store passes its entries to this function and gets back the ids to remove. An entry must
  // pass the kind, the duration if one was given, and the word filter; without "tous" the first
  // that passes ends the search.
  const auto retires = magasin.annuler([&](const std::vector<Minuteur>& liste) {
    std::vector<std::int64_t> ids;
    for (const auto& m : liste) {
      if (m.genre != genre) continue;
      if (duree && m.duree != *duree) continue;
      const std::string objet = plie(m.objet);
      // Every filter word must occur somewhere in the object, in any order and even inside a
      // longer word. With no filter words all_of is true, so "annule le rappel" matches any
      // reminder.
      const bool correspond = std::all_of(mots_filtre.begin(), mots_filtre.end(), [&](const std::string& w) {
        return objet.find(w) != std::string::npos;
      });
      if (!correspond) continue;
      ids.push_back(m.id);
      if (!tous) break;  // the soonest one
    }
    return ids;
  });
  const char* aucun = genre == GenreMinuteur::Minuteur ? "Aucun minuteur"
                      : genre == GenreMinuteur::Reveil ? "Aucun réveil"
                                                       : "Aucun rappel";
  if (retires.empty()) {
    // A filter that matched nothing gets its own reply, since other entries of that kind may still
    // be running.
    if (!mots_filtre.empty()) return "🔍 " + std::string(aucun) + " ne correspond à ta demande.";
    return "🔍 " + std::string(aucun) + " en cours.";
  }
  if (retires.size() == 1) return "🗑️ " + nom_de(retires.front()) + " annulé.";
  std::string r = "🗑️ " + std::to_string(retires.size()) + " annulés :";
  for (const auto& m : retires) r += "\n" + ligne_minuteur(m, maintenant);
  return r;
}

}  // namespace

std::optional<std::string> repondre_minuteur(std::string_view texte, MagasinMinuteurs& magasin,
                                             Instant maintenant) {
  const Phrase p = decouper(texte);
  const std::size_t n = p.mots.size();
  const std::size_t nom_minuteur = chercher(p, NOMS_MINUTEUR);
  const std::size_t nom_reveil = chercher(p, NOMS_REVEIL);
  const std::size_t nom_rappel = chercher(p, NOMS_RAPPEL);
  const std::size_t verbe_rappel = verbe_pour_moi(p, {"rappelle", "rappeler", "rappelles"});
  const std::size_t verbe_reveil = verbe_pour_moi(p, {"reveille", "reveiller", "reveilles"});
  const bool un_nom = nom_minuteur < n || nom_reveil < n || nom_rappel < n;
  // Without one of the nouns or a verb addressed to the user's own need, the message is left to
  // others.
  if (!un_nom && verbe_rappel == n && verbe_reveil == n) return std::nullopt;

  const bool annulation = chercher(p, VERBES_ANNULER) < n;
  const bool pose = chercher(p, VERBES_POSER) < n;
  // A cancelling verb counts only with one of the nouns. "Rappelle-moi demain d'annuler
  // l'abonnement" has the verb but no noun, so it goes on and sets a reminder.
  if (annulation && un_nom) {
    // An absent noun has position n, so the minimum is the first noun present, and un_nom ensures
    // there is one. That first noun decides the kind to cancel.
    const std::size_t premier = std::min({nom_minuteur, nom_reveil, nom_rappel});
    const GenreMinuteur genre = premier == nom_minuteur ? GenreMinuteur::Minuteur
                                : premier == nom_reveil ? GenreMinuteur::Reveil
                                                        : GenreMinuteur::Rappel;
    return annuler(p, premier, genre, magasin, maintenant);
  }
  // Must come before the listing test: "rappelle-moi demain de prendre mes clés" contains "mes",
  // which would otherwise bring up the list.
  if (verbe_rappel < n) return poser_rappel(p, verbe_rappel, magasin, maintenant);
  if (verbe_reveil < n) return poser_reveil(p, magasin, maintenant);

  // "mes rappels", "quels minuteurs": a plural alone ("explique les rappels
  // de vaccin") is a question for the others.
  if (!pose && chercher(p, INDICES_LISTE) < n) return lister(magasin, maintenant);
  // A noun without a setting verb is still a request when a time comes with it, as in "rappel
  // demain à 9 h : dentiste".
  if (nom_rappel < n && (pose || lire_moment(p, maintenant).trouve))
    return poser_rappel(p, nom_rappel, magasin, maintenant);
  if (nom_reveil < n && (pose || lire_moment(p, maintenant).trouve))
    return poser_reveil(p, magasin, maintenant);
  if (nom_minuteur < n) {
    bool duree = false;
    // Any position will do, so "minuteur 5 minutes" works without a verb. Only the presence of a
    // duration is kept; poser_minuteur reads it again in its own order.
    for (std::size_t i = 0; i < n && !duree; ++i) duree = lire_duree(p, i).has_value();
    if (pose || duree) return poser_minuteur(p, nom_minuteur, magasin, maintenant);
  }
  // "comment marche un minuteur": a question about the word, for the others.
  return std::nullopt;
}

std::string ligne_minuteur(const Minuteur& m, Instant maintenant) {
  const std::string quand = jour_et_heure(m.echeance, maintenant);
  // An entry due exactly now already counts as past.
  const bool passe = m.echeance <= maintenant;
  switch (m.genre) {
    case GenreMinuteur::Minuteur:
      return "⏲️ Minuteur de " + duree_en_clair(m.duree) + " — " + (passe ? "fini " : "fin ") +
             fin(m.echeance, maintenant);
    case GenreMinuteur::Reveil:
      return "⏰ Réveil — " + quand + (passe ? " (passé)" : "");
    case GenreMinuteur::Rappel:
      return "🔔 " + m.objet + " — " + quand + (passe ? " (passé)" : "");
  }
  return {};
}

// The switch fills the ordinary announcement first; the missed case then adds to its text and
// rebuilds the speech from the title and object, so it has to run last.
AnnonceMinuteur annonce_minuteur(const Minuteur& m, bool manque, Instant maintenant) {
  AnnonceMinuteur a;
  const std::string prevu = jour_et_heure(m.echeance, maintenant);
  switch (m.genre) {
    case GenreMinuteur::Minuteur:
      a.emoji = "⏲️";
      a.titre = manque ? "Minuteur manqué" : "Minuteur terminé";
      a.texte = "Minuteur de " + duree_en_clair(m.duree) + ", lancé à " + heure_courte(m.cree) + ".";
      a.parole = "Le minuteur de " + duree_en_clair(m.duree) + " est terminé.";
      break;
    case GenreMinuteur::Reveil:
      a.emoji = "⏰";
      a.titre = manque ? "Réveil manqué" : "Réveil";
      a.texte = "Il est " + heure_courte(m.echeance) + ".";
      a.parole = "Il est " + heure_courte(m.echeance) + ", c'est l'heure de te réveiller.";
      break;
    case GenreMinuteur::Rappel:
      a.emoji = "🔔";
      a.titre = manque ? "Rappel manqué" : "Rappel";
      a.texte = m.objet;
      a.parole = "Rappel : " + m.objet + ".";
      break;
  }
  if (manque) {
    // The dash joins this to the text already there; a reminder with an empty object has none, and
    // the sentence then starts with a capital.
    a.texte += (a.texte.empty() ? std::string("Prévu ") : std::string(" — prévu ")) + prevu +
               ", pendant que Neria était fermée.";
    a.emoji = "⚠️";
    a.parole = a.titre + ", prévu " + prevu + (m.objet.empty() ? "." : " : " + m.objet + ".");
  }
  return a;
}

// Counts from now and not from the old due time: due at 14:00 and postponed at 14:10, it comes
// back at 14:15. Kind, object, duration and creation time are kept, the id is reset to 0, and
// storing the copy is left to the caller.
Minuteur repousser(const Minuteur& m, Instant maintenant) {
  Minuteur r = m;
  r.id = 0;
  r.echeance = maintenant + REPORT;
  return r;
}

}  // namespace nerio
