#pragma once
// A message as the words a person typed: each word where it stands in the
// text and in one comparable form (lower case, no accent, a letter held
// three times or more written once), so "Ça va ?", "ca va" and "ÇA VAAA"
// read alike. Apostrophes, hyphens, blanks and punctuation separate words:
// "qu'est-ce" is qu, est, ce, and "m’ennuie" is m, ennuie.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace nerio {

struct MotMessage {
  std::size_t debut = 0;  // in bytes, in the original text
  std::size_t fin = 0;
  std::string forme;  // the comparable form
};

class MotsMessage {
 public:
  explicit MotsMessage(std::string_view texte);
  // The same comparable form of a word or of a phrase of words.
  static std::string forme(std::string_view mot);

  std::size_t taille() const { return mots_.size(); }
  bool vide() const { return mots_.empty(); }
  const std::string& operator[](std::size_t i) const { return mots_[i].forme; }
  const MotMessage& mot(std::size_t i) const { return mots_[i]; }
  // Everything of the original text from word i on (empty past the last word).
  std::string_view reste(std::size_t i) const;

  // `phrase`: words in comparable form separated by one blank ("ca va").
  bool phrase_en(std::size_t i, std::string_view phrase) const;
  // The first position of the phrase as whole words, or npos.
  std::size_t trouver(std::string_view phrase, std::size_t depuis = 0) const;
  bool contient(std::string_view phrase) const { return trouver(phrase) != npos; }
  // The first of the phrases found as whole words, or npos.
  std::size_t trouver_un(std::initializer_list<std::string_view> phrases) const;
  bool contient_un(std::initializer_list<std::string_view> phrases) const {
    return trouver_un(phrases) != npos;
  }
  // The number of words of a phrase.
  static std::size_t longueur(std::string_view phrase);

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::string_view texte_;
  std::vector<MotMessage> mots_;
};

}  // namespace nerio
