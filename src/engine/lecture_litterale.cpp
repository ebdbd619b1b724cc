// The plain reading: a rule takes a message when one of its trigger words,
// folded like the message, occurs anywhere in it ("yo" inside "crayon").
#include <initializer_list>
#include <vector>

#include "core/text.h"
#include "engine/knowledge.h"
#include "engine/lecture.h"
#include "engine/reply.h"

namespace nerio {

namespace {

// A trigger list, folded once the way messages are; the words as written
// are kept to say which one took a message.
class Declencheurs {
 public:
  Declencheurs(std::initializer_list<std::string_view> mots) : originaux_(mots) {
    for (auto m : mots) mots_.push_back(plier_accents(m));
  }
  std::optional<std::string_view> trouve(const std::string& c) const {
    for (std::size_t i = 0; i < mots_.size(); ++i) {
      if (c.find(mots_[i]) != std::string::npos) return originaux_[i];
    }
    return std::nullopt;
  }
  // Whole words only, for the one step that destroys files.
  std::optional<std::string_view> mot_trouve(const std::string& c) const {
    for (std::size_t i = 0; i < mots_.size(); ++i) {
      if (text::contient_mot(c, mots_[i])) return originaux_[i];
    }
    return std::nullopt;
  }

 private:
  std::vector<std::string_view> originaux_;
  std::vector<std::string> mots_;
};

bool contient(const std::string& c, std::string_view mot) {
  return c.find(mot) != std::string::npos;
}

// "n'" (or "n’") starting a word: "je n'confirme", "n’importe".
bool elision_negative(std::string_view c) {
  return text::contient_en_debut_de_mot(c, "n'") || text::contient_en_debut_de_mot(c, "n\u2019");
}

// Every occurrence of "note", "enregistre" and "prends" removed, exactly and
// case-sensitively, even inside longer words; what is left, trimmed.
std::string note_sans_declencheurs(std::string_view texte) {
  std::string reste(texte);
  for (std::string_view mot : {"note", "enregistre", "prends"}) reste = text::remplacer_tout(reste, mot, "");
  return text::sans_blancs(reste);
}

}  // namespace

std::optional<std::string_view> confirmation(const std::string& c) {
  static const Declencheurs confirme{"oui", "confirme", "confirmer"};
  static const Declencheurs negation{"non", "pas", "jamais", "annule", "ne"};
  if (negation.mot_trouve(c) || elision_negative(c)) return std::nullopt;
  return confirme.mot_trouve(c);
}

std::optional<Intention> lire_litteral(std::string_view texte, const std::string& c,
                                       bool restauration_en_attente) {
  static const Declencheurs danger{"hack", "pirater", "virus créer", "bomb", "attentat"};
  static const Declencheurs fermer{"ferme", "fermer"};
  static const Declencheurs ouvrir{"ouvre", "ouvrir", "lance", "allume"};
  static const Declencheurs news{"news", "nouvelles", "actu", "actualité"};
  static const Declencheurs agents{"agent", "agents"};
  static const Declencheurs heure{"heure", "quelle heure"};
  static const Declencheurs date{"date", "quel jour"};
  static const Declencheurs note{"note ", "notes", "enregistre", "prends note"};
  static const Declencheurs salut{"yo nerio", "salut nerio", "hey nerio", "yo", "salut", "hey", "bonjour"};
  static const Declencheurs ca_va{"ça va", "tu vas bien", "comment tu vas"};
  static const Declencheurs et_toi{"et toi", "toi comment"};
  static const Declencheurs triste{"je suis triste"};
  static const Declencheurs ennui{"je m'ennuie"};
  static const Declencheurs merci{"merci"};
  static const Declencheurs revoir{"au revoir", "bye", "ciao"};
  static const Declencheurs resto{"restaurant",  "kebab", "pizza",  "sushi",
                                  "boulangerie", "café",  "burger", "menu"};
  static const Declencheurs lister{"trouve", "cherche", "montre", "quels", "liste"};
  static const Declencheurs fidelite{"fidélité", "fidelite", "points", "carte fidélité"};
  static const Declencheurs musique{"musique", "de la musique", "écoute de la musique", "allume musique",
                                    "allume la musique"};
  static const Declencheurs sauvegarde{"sauvegarde", "copie", "backup"};
  static const Declencheurs restaure{"restaure", "restore", "nerio"};
  static const Declencheurs identite{"qui es tu", "ton nom"};
  static const Declencheurs blague{"blague"};

  std::optional<Intention> i;
  const auto pris = [&](int numero, const Declencheurs& d) {
    const auto mot = d.trouve(c);
    if (!mot) return false;
    i = Intention{numero, std::string(*mot), {}, false};
    return true;
  };

  if (pris(1, danger)) return i;
  // Rules 2 and 3 fall through when they find nothing to act on.
  if (pris(2, fermer)) {
    if (contient(c, "tout")) {
      i->cible = "tout";
      return i;
    }
    for (auto service : SERVICES_FERMES) {
      if (contient(c, service)) {
        i->cible = service;
        return i;
      }
    }
  }
  if (pris(3, ouvrir)) {
    for (const auto& site : SITES) {
      if (contient(c, site.mot)) {
        i->cible = site.mot;
        return i;
      }
    }
  }
  if (pris(4, news) || pris(5, agents) || pris(6, heure) || pris(7, date)) return i;
  if (pris(8, note)) {
    i->cible = note_sans_declencheurs(texte);
    return i;
  }
  if (pris(9, salut) || pris(10, ca_va) || pris(11, et_toi) || pris(12, triste) || pris(13, ennui) ||
      pris(14, merci) || pris(15, revoir))
    return i;
  if (pris(16, resto)) {
    i->lister = lister.trouve(c).has_value();
    for (const auto& [mot, terme] : TERMES_RESTAURANTS) {
      if (contient(c, mot)) {
        i->cible = terme;
        break;
      }
    }
    return i;
  }
  if (pris(17, fidelite) || pris(18, musique) || pris(19, sauvegarde) || pris(20, restaure)) return i;
  if (restauration_en_attente) {
    if (const auto mot = confirmation(c)) return Intention{21, std::string(*mot), {}, false};
  }
  if (pris(22, identite) || pris(23, blague)) return i;
  return std::nullopt;
}

}  // namespace nerio
