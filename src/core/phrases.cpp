#include "core/phrases.h"

#include <utf8proc.h>

#include "core/text.h"

namespace nerio {

namespace {

bool _fin_de_phrase(char32_t cp) {
  return cp == U'.' || cp == U'!' || cp == U'?' || cp == U'…';
}

bool _blanc_en_ligne(char32_t cp) {
  return cp == U' ' || cp == U'\t' || cp == 0x00A0 || cp == 0x202F;
}

bool _fermant(char32_t cp) {
  return cp == U')' || cp == U']' || cp == U'"' || cp == U'\'' || cp == U'»' || cp == U'”' || cp == U'’';
}

// Pictographs and what joins or modifies them inside one emoji.
bool _emoji(char32_t cp) {
  if (cp == 0x200D || cp == 0xFE0F || cp == 0x20E3 || (cp >= 0x1F3FB && cp <= 0x1F3FF)) return true;
  if (cp == text::OCTET_INVALIDE) return false;
  return utf8proc_category(static_cast<utf8proc_int32_t>(cp)) == UTF8PROC_CATEGORY_SO;
}

// "2" in "\n2. Deux": the number of a list item, not a sentence.
bool _numero(std::string_view s, std::size_t point) {
  std::size_t d = point;
  while (d > 0 && s[d - 1] >= '0' && s[d - 1] <= '9') --d;
  if (d == point) return false;
  while (d > 0 && (s[d - 1] == ' ' || s[d - 1] == '\t')) --d;
  return d == 0 || s[d - 1] == '\n';
}

struct Point {
  char32_t cp = 0;
  std::size_t suivant = 0;  // byte offset after it
};

Point _lire(std::string_view s, std::size_t i) {
  Point p;
  p.suivant = i + text::lire_point(s, i, p.cp);
  return p;
}

}  // namespace

std::vector<std::string> DecoupeurPhrases::ajouter(std::string_view morceau) {
  tampon_.append(morceau);
  return _couper(false);
}

std::vector<std::string> DecoupeurPhrases::terminer() {
  auto phrases = _couper(true);
  const std::string reste = text::sans_blancs(tampon_);
  if (!reste.empty()) phrases.push_back(reste);
  tampon_.clear();
  vu_ = 0;
  return phrases;
}

std::vector<std::string> DecoupeurPhrases::_couper(bool fin) {
  std::vector<std::string> phrases;
  const auto donner = [&](std::size_t jusqu_a) {
    std::string phrase = text::sans_blancs(std::string_view(tampon_).substr(0, jusqu_a));
    if (!phrase.empty()) phrases.push_back(std::move(phrase));
    tampon_.erase(0, jusqu_a);
    vu_ = 0;
  };
  std::size_t i = vu_;
  while (i < tampon_.size()) {
    const std::string_view s = tampon_;
    const Point p = _lire(s, i);
    const bool ligne = p.cp == U'\n';
    if (!_fin_de_phrase(p.cp) && !ligne) {
      i = p.suivant;
      vu_ = i;
      continue;
    }
    // The end's run: the marks, then closing quotes and brackets, which
    // French sets off with a blank ("stop. »").
    std::size_t j = p.suivant;
    bool attendre = false;
    if (!ligne) {
      while (j < s.size() && _fin_de_phrase(_lire(s, j).cp)) j = _lire(s, j).suivant;
      for (;;) {
        std::size_t b = j;
        while (b < s.size() && _blanc_en_ligne(_lire(s, b).cp)) b = _lire(s, b).suivant;
        if (b == s.size() && b != j) attendre = !fin;
        if (b < s.size() && _fermant(_lire(s, b).cp)) {
          j = _lire(s, b).suivant;
        } else {
          break;
        }
      }
    }
    if ((j == s.size() && !fin) || attendre) break;  // what comes next decides
    if ((j < s.size() && !text::est_blanc(_lire(s, j).cp)) ||
        (p.cp == U'.' && j == p.suivant && _numero(s, i))) {
      i = j;  // "3.14", "a.b", "2. Deux": not an end
      vu_ = i;
      continue;
    }
    // Emoji right after the end go with this sentence.
    std::size_t k = j;
    while (k < s.size() && _blanc_en_ligne(_lire(s, k).cp)) k = _lire(s, k).suivant;
    if (k == s.size() && !fin) break;
    if (k < s.size() && _emoji(_lire(s, k).cp)) {
      std::size_t m = k;
      while (m < s.size()) {
        const Point q = _lire(s, m);
        if (_emoji(q.cp)) {
          m = q.suivant;
          continue;
        }
        std::size_t b = m;
        while (b < s.size() && _blanc_en_ligne(_lire(s, b).cp)) b = _lire(s, b).suivant;
        if (b == s.size() || !_emoji(_lire(s, b).cp) || b == m) break;
        m = b;  // "😂 😂"
      }
      std::size_t b = m;
      while (b < s.size() && _blanc_en_ligne(_lire(s, b).cp)) b = _lire(s, b).suivant;
      if (b == s.size() && !fin) break;
      if (m == s.size() || text::est_blanc(_lire(s, m).cp)) j = m;
    }
    donner(j);
    i = 0;
  }
  return phrases;
}

}  // namespace nerio
