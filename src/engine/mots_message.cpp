/*
 * Splits a message into words in one pass and answers whole-word phrase searches over them. The
 * constructor records the byte range and comparable form of each word; the searches compare only
 * those forms, while reste goes back to the original text through the byte positions. That text is
 * held as a view, so the caller must keep it alive as long as the object.
 */
#include "engine/mots_message.h"

#include "core/text.h"

namespace nerio {

namespace {

// "merciii", "saluuut": a letter typed three times or more counts once.
std::string sans_repetitions(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i + 1;
    while (j < s.size() && s[j] == s[i]) ++j;
    const std::size_t n = j - i;
    const bool lettre = (s[i] >= 'a' && s[i] <= 'z');
    // Runs of two stay, as in "elle", and so do digits: "1000" keeps its three zeros.
    out.append(lettre && n >= 3 ? 1 : n, s[i]);
    i = j;
  }
  return out;
}

}  // namespace

// Accents go first because only a to z are shortened: "ééé" becomes "eee", then "e".
std::string MotsMessage::forme(std::string_view mot) {
  return sans_repetitions(text::sans_accents(mot));
}

MotsMessage::MotsMessage(std::string_view texte) : texte_(texte) {
  std::size_t i = 0;
  std::size_t debut = 0;
  bool dans_mot = false;
  // Runs one step past the last byte, where the end acts as a separator and closes the last word:
  // "ca va" stores its second word as bytes 3 to 5.
  while (i <= texte.size()) {
    char32_t cp = 0;
    const std::size_t n = i < texte.size() ? text::lire_point(texte, i, cp) : 0;
    const bool lettre = i < texte.size() && text::est_lettre_ou_chiffre(cp);
    if (lettre && !dans_mot) {
      debut = i;
      dans_mot = true;
    } else if (!lettre && dans_mot) {
      mots_.push_back({debut, i, forme(texte.substr(debut, i - debut))});
      dans_mot = false;
    }
    if (i == texte.size()) break;
    i += n;
  }
}

std::string_view MotsMessage::reste(std::size_t i) const {
  if (i >= mots_.size()) return {};
  return texte_.substr(mots_[i].debut);
}

std::size_t MotsMessage::longueur(std::string_view phrase) {
  if (phrase.empty()) return 0;
  std::size_t n = 1;
  for (char ch : phrase) n += ch == ' ' ? 1 : 0;
  return n;
}

bool MotsMessage::phrase_en(std::size_t i, std::string_view phrase) const {
  // An empty phrase matches nowhere, so trouver gives npos for it.
  if (phrase.empty()) return false;
  std::size_t debut = 0;
  while (true) {
    const std::size_t fin = phrase.find(' ', debut);
    const std::string_view mot =
        phrase.substr(debut, fin == std::string_view::npos ? phrase.npos : fin - debut);
    if (i >= mots_.size() || mots_[i].forme != mot) return false;
    ++i;
    if (fin == std::string_view::npos) return true;
    debut = fin + 1;
  }
}

std::size_t MotsMessage::trouver(std::string_view phrase, std::size_t depuis) const {
  for (std::size_t i = depuis; i < mots_.size(); ++i) {
    if (phrase_en(i, phrase)) return i;
  }
  return npos;
}

// The order of the phrases decides, not their place in the message: {"merci", "salut"} on "salut
// merci" gives 1.
std::size_t MotsMessage::trouver_un(std::initializer_list<std::string_view> phrases) const {
  for (auto p : phrases) {
    if (auto i = trouver(p); i != npos) return i;
  }
  return npos;
}

}  // namespace nerio
