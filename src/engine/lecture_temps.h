#pragma once
// Reading French durations and times of day in a message: "5 minutes",
// "1 h 30", "une demi-heure", "à 7 h 30", "demain à 9 h", "ce soir à 8 h",
// "à midi". Times are local. A time that cannot be (25 h, 7 h 75, a time
// already past "ce soir", an hour skipped by the change to summer time) is
// refused with a French reason; nothing is ever guessed.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nerio {

using Instant = std::chrono::system_clock::time_point;

// One word of a message: lower case, the ten common accents folded, and
// where it stands in the lower-case text, so what is left of a message can be
// given back as the user wrote it. "7h30" is three words (7, h, 30),
// "rappelle-moi" two, "d'appeler" two ("d" marked elided, then "appeler").
struct Mot {
  std::string plie;
  std::size_t debut = 0;
  std::size_t fin = 0;
  bool elide = false;  // followed by an apostrophe
  bool nombre = false;
};

struct Phrase {
  std::string bas;  // the message in lower case, apostrophes made straight
  std::vector<Mot> mots;
};

Phrase decouper(std::string_view message);

// The words not marked in `pris`, with what stood between neighbours, from
// the lower-case text.
std::string reste(const Phrase& p, const std::vector<bool>& pris);

// A duration starting at word `i`: a sum of a number and a unit ("1 heure
// 30", "2 min 10 s", "une demi-heure", "un quart d'heure"). Absent when word
// `i` does not start one.
struct DureeLue {
  std::chrono::seconds duree{0};
  std::size_t fin = 0;  // the word after it
};
std::optional<DureeLue> lire_duree(const Phrase& p, std::size_t i);

// When a message says something should happen: "dans <durée>", a day
// ("aujourd'hui", "demain", "après-demain", "ce soir", "cet après-midi",
// "ce matin") and a time of day ("à 7 h 30", "vers 18h", "à midi"), in any
// order. A time of day alone that is already past today means tomorrow.
struct MomentLu {
  bool trouve = false;           // the message names a moment (maybe wrongly)
  std::optional<Instant> quand;  // absent when refused
  std::string raison;            // French, when refused
  std::vector<bool> pris;        // the words that said it
};
MomentLu lire_moment(const Phrase& p, Instant maintenant);

// "14:32"; "aujourd'hui à 14:32", "demain à 09:00", "le 07/01 à 09:00" as
// seen from `maintenant`, in local time.
std::string heure_courte(Instant t);
std::string jour_et_heure(Instant t, Instant maintenant);
// "5 minutes", "1 h 30", "30 secondes", "2 min 10 s".
std::string duree_en_clair(std::chrono::seconds d);

}  // namespace nerio
