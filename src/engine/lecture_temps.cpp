/*
 * Turns a French request such as "demain à 7 h 30" into an instant plus the words that expressed
 * it, and turns instants and durations back into short French text. decouper must run first: the
 * other readers work on word indices into its Phrase, each taking a start index and giving back
 * the index after the last word used. lire_moment combines them, trying a relative delay through
 * lire_duree, then a clock time through lire_heure joined with nearby day words, which a_l_heure
 * converts to an instant. The words it uses are flagged in a vector parallel to the phrase, and
 * reste builds the remaining text from those flags. Input that is recognised but impossible gives
 * a French sentence for the user rather than an exception.
 */
#include "engine/lecture_temps.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <tuple>
#include <utility>

#include "core/text.h"
#include "engine/knowledge.h"
#include "platform/local_time.h"

namespace nerio {

namespace {

constexpr std::chrono::seconds MINUTE{60};
constexpr std::chrono::seconds HEURE{3600};

// The comparison is exact, so the lists hold lower-case words without accents, the form in which
// Mot::plie is matched here.
bool parmi(const std::string& mot, std::initializer_list<std::string_view> liste) {
  for (auto m : liste) {
    if (mot == m) return true;
  }
  return false;
}

// The word at `i`, or "" past the end: lookahead needs no bounds checks.
const std::string& mot(const Phrase& p, std::size_t i) {
  // The function returns a reference, so a position past the end needs an object that outlives the
  // call. The other branch points into p, so the result must not outlive the phrase.
  static const std::string vide;
  return i < p.mots.size() ? p.mots[i].plie : vide;
}

// fin is the index of the first word after the number, where the caller goes on to look for a
// unit.
struct NombreLu {
  long long valeur = 0;
  std::size_t fin = 0;
};

std::optional<long long> chiffre_en_lettres(const std::string& m) {
  static constexpr std::array<std::pair<std::string_view, int>, 22> MOTS{{
      {"zero", 0},   {"un", 1},      {"une", 1},       {"deux", 2},       {"trois", 3},   {"quatre", 4},
      {"cinq", 5},   {"six", 6},     {"sept", 7},      {"huit", 8},       {"neuf", 9},    {"dix", 10},
      {"onze", 11},  {"douze", 12},  {"treize", 13},   {"quatorze", 14},  {"quinze", 15}, {"seize", 16},
      {"vingt", 20}, {"trente", 30}, {"quarante", 40}, {"cinquante", 50},
  }};
  for (const auto& [texte, valeur] : MOTS) {
    if (m == texte) return valeur;
  }
  // Kept outside the table, whose size is fixed at 22 entries. As a multiple of ten it still
  // combines in lire_nombre: "soixante et un" gives 61.
  if (m == "soixante") return 60;
  return std::nullopt;
}

// Digits, or French number words up to "soixante" ("vingt et un", "dix-sept",
// "quarante-cinq").
std::optional<NombreLu> lire_nombre(const Phrase& p, std::size_t i) {
  if (i >= p.mots.size()) return std::nullopt;
  const Mot& m = p.mots[i];
  if (m.nombre) {
    // More digits than any duration or hour needs is not a number we read.
    if (m.plie.size() > 6) return std::nullopt;
    // The word holds only digits, six at most, so stoll can neither throw nor overflow.
    return NombreLu{std::stoll(m.plie), i + 1};
  }
  const auto v = chiffre_en_lettres(m.plie);
  if (!v) return std::nullopt;
  NombreLu n{*v, i + 1};
  // Hyphens separate words in decouper, so "quarante-cinq" arrives as two words: 40 is a ten, 5
  // lies within 1 to 9, and the result is 45 with two words used. The limit of 9 keeps "vingt dix"
  // from being added up to 30.
  const bool dizaine = *v >= 20 && *v % 10 == 0;
  if (dizaine) {
    std::size_t j = i + 1;
    if (mot(p, j) == "et" && parmi(mot(p, j + 1), {"un", "une"})) {
      return NombreLu{*v + 1, j + 2};
    }
    if (const auto u = chiffre_en_lettres(mot(p, j)); u && *u >= 1 && *u <= 9)
      return NombreLu{*v + *u, j + 1};
  } else if (*v == 10) {
    // Only 17, 18 and 19 are built on "dix"; 11 to 16 have words of their own in the table, so
    // "dix six" reads as 10 and leaves "six" alone.
    if (const auto u = chiffre_en_lettres(mot(p, i + 1)); u && *u >= 7 && *u <= 9)
      return NombreLu{10 + *u, i + 2};
  }
  return n;
}

// Gives the length of one unit in seconds, which lire_duree multiplies by the number and also uses
// to remember which unit came last.
std::optional<std::chrono::seconds> unite(const std::string& m) {
  if (parmi(m, {"seconde", "secondes", "sec", "secs", "s"})) return std::chrono::seconds(1);
  if (parmi(m, {"minute", "minutes", "min", "mins", "mn"})) return MINUTE;
  if (parmi(m, {"heure", "heures", "h"})) return HEURE;
  return std::nullopt;
}

// "et demie", "et demi", "et quart" after an hour: how much they add, and the
// word after them.
std::optional<std::pair<std::chrono::seconds, std::size_t>> fraction(const Phrase& p, std::size_t i) {
  if (mot(p, i) != "et") return std::nullopt;
  if (parmi(mot(p, i + 1), {"demie", "demi"})) return std::pair{std::chrono::seconds(1800), i + 2};
  if (mot(p, i + 1) == "quart") return std::pair{std::chrono::seconds(900), i + 2};
  return std::nullopt;
}

std::string deux_chiffres(long long n) {
  // The largest value passed in is a misread minute count of at most six digits, which fits with
  // its terminator.
  char b[8];
  std::snprintf(b, sizeof b, "%02lld", n);
  return b;
}

// An empty raison means the time is valid. Otherwise the words did form a time, but an impossible
// one, and h and m may be out of range. h is the number as spoken: "8 h du soir" keeps 8 here, and
// lire_moment adds the 12.
struct HeureLue {
  int h = 0;
  int m = 0;
  std::size_t fin = 0;
  std::string raison;
  bool apres_midi = false;  // "du soir", "de l'après-midi"
  bool matin = false;       // "du matin"
};

// A time of day at word `i`: "7 h 30", "7h", "07:30", "19 heures", "midi",
// "minuit", "7 h et demie", each optionally followed by "du matin", "du
// soir", "de l'après-midi". A number needs its "h" or ":".
std::optional<HeureLue> lire_heure(const Phrase& p, std::size_t i) {
  HeureLue r;
  std::size_t j = i;
  long long h = 0;
  long long m = 0;
  if (mot(p, j) == "midi" || mot(p, j) == "minuit") {
    h = mot(p, j) == "midi" ? 12 : 0;
    ++j;
    if (const auto f = fraction(p, j)) {
      m = f->first.count() / 60;
      j = f->second;
    }
  } else {
    const auto n = lire_nombre(p, j);
    // Without this marker "pour 4 personnes" would be taken for four o'clock. No value means "not
    // a time", which differs from a time carrying a raison.
    if (!n || !parmi(mot(p, n->fin), {"h", "heure", "heures", ":"})) return std::nullopt;
    h = n->valeur;
    j = n->fin + 1;
    if (const auto f = fraction(p, j)) {
      m = f->first.count() / 60;
      j = f->second;
    } else if (const auto mn = lire_nombre(p, j)) {
      m = mn->valeur;
      j = mn->fin;
      // Consumes the optional unit of "7 h 30 minutes" so that it does not linger in the text
      // reste returns.
      if (parmi(mot(p, j), {"minute", "minutes", "min", "mn"})) ++j;
    }
  }
  if (mot(p, j) == "du" && mot(p, j + 1) == "matin") {
    r.matin = true;
    j += 2;
  } else if (mot(p, j) == "du" && mot(p, j + 1) == "soir") {
    r.apres_midi = true;
    // The qualifier counts as part of the time, so fin moves past it and these words are removed
    // along with the hour.
    j += 2;
  } else if (mot(p, j) == "de" && mot(p, j + 1) == "l" && mot(p, j + 2) == "apres" &&
             mot(p, j + 3) == "midi") {
    r.apres_midi = true;
    j += 4;
  }
  // Set before the range checks, so a refused time still reports which words it covered.
  r.fin = j;
  if (h > 23) {
    r.raison = std::to_string(h) + " h n'existe pas : les heures vont de 0 à 23.";
  } else if (m > 59) {
    r.raison = std::to_string(h) + " h " + deux_chiffres(m) + " n'existe pas : les minutes vont de 0 à 59.";
  } else if (r.matin && h > 12) {
    r.raison = std::to_string(h) + " h du matin n'existe pas.";
  } else if (r.apres_midi && h == 0) {
    r.raison = "0 h n'est pas le soir.";
  }
  r.h = static_cast<int>(h);
  r.m = static_cast<int>(m);
  return r;
}

std::tm local(Instant t) {
  return platform::heure_locale(std::chrono::system_clock::to_time_t(t));
}

// The local time `jours` days after the date of `base` at h:m:00, or the
// reason it does not exist (the hour skipped when clocks go forward).
std::pair<std::optional<Instant>, std::string> a_l_heure(Instant base, int jours, int h, int m) {
  std::tm tm = local(base);
  // mktime normalises a day beyond the end of the month: 31 January plus 1 becomes day 32, then 1
  // February.
  tm.tm_mday += jours;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = 0;
  // A negative value lets mktime work out whether summer time applies on the target day; keeping
  // the flag of base could shift the result by an hour across a clock change.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return {std::nullopt, "Je ne sais pas lire cette date."};
  // mktime does not fail on a skipped hour but moves it, for instance 02:30 to 03:30. Converting
  // back and comparing with the requested h and m reveals that.
  const std::tm verif = platform::heure_locale(t);
  if (verif.tm_hour != h || verif.tm_min != m) {
    return {std::nullopt, deux_chiffres(h) + ":" + deux_chiffres(m) +
                              " n'existe pas ce jour-là : l'heure change à ce moment."};
  }
  return {std::chrono::system_clock::from_time_t(t), {}};
}

long long jours_entre(Instant a, Instant b) {
  // Calendar days, from local dates: a day of 23 or 25 hours still counts one.
  const std::tm x = local(a);
  const std::tm y = local(b);
  std::tm mx{};
  mx.tm_year = x.tm_year;
  mx.tm_mon = x.tm_mon;
  mx.tm_mday = x.tm_mday;
  mx.tm_hour = 12;
  std::tm my{};
  my.tm_year = y.tm_year;
  my.tm_mon = y.tm_mon;
  my.tm_mday = y.tm_mday;
  my.tm_hour = 12;
  // timegm-like difference without the time zone: both at noon, UTC rules.
  const auto jours = [](std::tm t) {
    // Counts days with years that begin in March, so a leap day falls at the end of its year and
    // January and February belong to the previous one. A 400-year era has 146097 days. 31 December
    // has doy 305 and the following 1 January has 306 in the same shifted year, hence a difference
    // of 1. The starting point of the count cancels out in the subtraction.
    const long long an = t.tm_year + 1900LL;
    const long long mois = t.tm_mon + 1LL;
    const long long a2 = an - (mois <= 2 ? 1 : 0);
    const long long era = (a2 >= 0 ? a2 : a2 - 399) / 400;
    const long long yoe = a2 - era * 400;
    const long long doy = (153 * (mois + (mois > 2 ? -3 : 9)) + 2) / 5 + t.tm_mday - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
  };
  return jours(my) - jours(mx);
}

}  // namespace

Phrase decouper(std::string_view message) {
  Phrase p;
  // debut and fin of each word are byte offsets into this lower-case copy, not into message, so
  // text must be cut from p.bas. With one form of apostrophe, the test below needs to know only
  // that one.
  p.bas = text::remplacer_tout(text::minuscules(message), "\u2019", "'");
  const std::string& s = p.bas;
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    std::size_t n = text::lire_point(s, i, cp);
    // The colon becomes a word of its own because lire_heure needs it as the marker in "07:30";
    // other punctuation only separates words.
    if (cp == U':') {
      p.mots.push_back({":", i, i + n, false, false});
      i += n;
      continue;
    }
    if (!text::est_lettre_ou_chiffre(cp)) {
      // Marks the word only when the apostrophe touches its end, as the "l" of "l'eau".
      if (cp == U'\'' && !p.mots.empty() && p.mots.back().fin == i) p.mots.back().elide = true;
      i += n;
      continue;
    }
    const bool chiffres = cp >= U'0' && cp <= U'9';
    const std::size_t debut = i;
    while (i < s.size()) {
      n = text::lire_point(s, i, cp);
      // A switch between digits and letters also ends the word, so "7h30" gives "7", "h" and "30",
      // and the readers handle it just like "7 h 30".
      if (!text::est_lettre_ou_chiffre(cp) || (cp >= U'0' && cp <= U'9') != chiffres) break;
      i += n;
    }
    p.mots.push_back({plier_accents(s.substr(debut, i - debut)), debut, i, false, chiffres});
  }
  return p;
}

std::string reste(const Phrase& p, const std::vector<bool>& pris) {
  std::string out;
  // The word count serves as "nothing kept yet", since no index can equal it; no separator is
  // written before the first kept word.
  std::size_t precedent = p.mots.size();
  for (std::size_t i = 0; i < p.mots.size(); ++i) {
    // Words beyond the end of pris count as not taken, so a shorter vector is accepted.
    if (i < pris.size() && pris[i]) continue;
    const Mot& m = p.mots[i];
    if (precedent != p.mots.size()) {
      // Neighbours keep what stood between them ("l'eau", "a-t-il"); words
      // that had something taken out between them get one blank.
      out += precedent + 1 == i ? p.bas.substr(p.mots[precedent].fin, m.debut - p.mots[precedent].fin) : " ";
    }
    out += p.bas.substr(m.debut, m.fin - m.debut);
    precedent = i;
  }
  return out;
}

// Adds up number and unit pairs until something does not fit, and keeps what was read so far. "2
// heures et demie" gives 7200 + 1800 = 9000 seconds. No value means that not even one part was
// read.
std::optional<DureeLue> lire_duree(const Phrase& p, std::size_t i) {
  std::chrono::seconds total{0};
  std::size_t j = i;
  bool lu = false;
  std::chrono::seconds derniere{0};
  while (j < p.mots.size()) {
    // k looks ahead while j marks the end of what is accepted, so a break leaves the words after
    // the last complete part, including a skipped "et", outside the duration.
    std::size_t k = j;
    if (lu && mot(p, k) == "et" && lire_nombre(p, k + 1)) ++k;  // "1 heure et 30 minutes"
    // Tested before lire_nombre, which would read "une" as 1, find no unit in "demi" and stop.
    if (parmi(mot(p, k), {"un", "une"}) && mot(p, k + 1) == "demi" &&
        parmi(mot(p, k + 2), {"heure", "heures"})) {
      total += std::chrono::seconds(1800);
      j = k + 3;
      lu = true;
      derniere = HEURE;
      continue;
    }
    if (mot(p, k) == "un" && mot(p, k + 1) == "quart" && mot(p, k + 2) == "d" && mot(p, k + 3) == "heure") {
      total += std::chrono::seconds(900);
      j = k + 4;
      lu = true;
      derniere = HEURE;
      continue;
    }
    const auto n = lire_nombre(p, k);
    if (!n) break;
    auto u = unite(mot(p, n->fin));
    std::size_t apres = n->fin + 1;
    if (!u) {
      // "1 h 30": a bare number after hours counts minutes, after minutes seconds.
      if (!lu || derniere == std::chrono::seconds(1) || n->valeur >= 60) break;
      u = derniere == HEURE ? MINUTE : std::chrono::seconds(1);
      // No unit word follows the number, so only the number itself is used. "1 h 30" gives 3600 +
      // 30 × 60 = 5400.
      apres = n->fin;
    }
    total += *u * n->valeur;
    j = apres;
    lu = true;
    derniere = *u;
    if (*u == HEURE) {
      if (const auto f = fraction(p, j)) {
        total += f->first;
        j = f->second;
      }
    }
  }
  if (!lu) return std::nullopt;
  return DureeLue{total, j};
}

// Three outcomes: trouve false when no moment was named, trouve with a raison when it cannot be
// used or lacks an hour, trouve with quand when it is settled. pris has one flag per word and is
// meant for reste.
MomentLu lire_moment(const Phrase& p, Instant maintenant) {
  MomentLu r;
  r.pris.assign(p.mots.size(), false);
  const auto prendre = [&](std::size_t debut, std::size_t fin) {
    for (std::size_t k = debut; k < fin && k < r.pris.size(); ++k) r.pris[k] = true;
  };

  // "dans <durée>" first: its words settle the moment, a day named later
  // belongs to what is to be recalled ("de préparer la réunion de demain").
  for (std::size_t i = 0; i < p.mots.size(); ++i) {
    if (mot(p, i) != "dans") continue;
    const auto d = lire_duree(p, i + 1);
    // "dans" is also a plain preposition ("dans la cuisine"), so without a duration behind it the
    // search moves on to the next one.
    if (!d) continue;
    r.trouve = true;
    prendre(i, d->fin);
    if (d->duree.count() == 0) {
      r.raison = "Une durée de zéro ne se décompte pas : donne-moi quelques secondes au moins.";
      return r;
    }
    r.quand = maintenant + d->duree;
    return r;
  }

  // A time of day after a preposition or right after a day word.
  std::optional<HeureLue> heure;
  std::size_t debut_heure = 0;
  const auto est_jour = [&](std::size_t i) {
    // "hui" is the second half of "aujourd'hui", which the apostrophe splits, and "midi" covers
    // "cet après-midi" followed directly by a time.
    return parmi(mot(p, i), {"demain", "soir", "matin", "hui", "midi"});
  };
  for (std::size_t i = 0; i < p.mots.size() && !heure; ++i) {
    const bool preposition = parmi(mot(p, i), {"a", "vers", "pour", "des"});
    const bool apres_jour = est_jour(i) && !(mot(p, i) == "midi" && i > 0 && mot(p, i - 1) == "a");
    if (!preposition && !apres_jour) continue;
    if (auto h = lire_heure(p, i + 1)) {
      heure = std::move(h);
      // A preposition is removed with its time, but a day word stays unflagged so that the day
      // loop below can still read it: in "demain 9 h", "demain" sets the day afterwards.
      debut_heure = preposition ? i : i + 1;
      prendre(debut_heure, heure->fin);
    }
  }

  // Day words count near the time (two words either side) or, without a
  // time, anywhere: then the hour is asked for.
  int jours = 0;
  bool jour_nomme = false;  // today named: a past hour is refused, not moved
  bool soir = false;
  bool apres_midi = false;
  bool matin = false;
  bool midi_seul = false;
  const auto pres = [&](std::size_t debut, std::size_t fin) {
    if (!heure) return true;
    // In "demain réveille moi à 7 h" the day ends at index 1 and the time starts at 3, and 1 + 2
    // >= 3, so it counts. One more word in between and "demain" would be left in the text.
    return fin + 2 >= debut_heure && debut <= heure->fin + 2;
  };
  for (std::size_t i = 0; i < p.mots.size(); ++i) {
    if (r.pris[i]) continue;
    const std::string& m = mot(p, i);
    std::size_t fin = 0;
    if (m == "apres" && mot(p, i + 1) == "demain" && !r.pris[i + 1]) {
      if (pres(i, i + 2)) {
        jours = 2;
        fin = i + 2;
      }
    } else if (m == "demain" && pres(i, i + 1)) {
      jours = 1;
      fin = i + 1;
      if (mot(p, i + 1) == "soir" || mot(p, i + 1) == "matin") {
        (mot(p, i + 1) == "soir" ? soir : matin) = true;
        fin = i + 2;
      }
    } else if (m == "aujourd" && mot(p, i + 1) == "hui" && pres(i, i + 2)) {
      jour_nomme = true;
      fin = i + 2;
    } else if ((m == "ce" || m == "cet") && pres(i, i + 2)) {
      const std::string& n = mot(p, i + 1);
      if (n == "soir") {
        soir = true;
        fin = i + 2;
      } else if (n == "matin") {
        matin = true;
        fin = i + 2;
      } else if (n == "midi") {
        midi_seul = true;
        fin = i + 2;
      } else if (n == "apres" && mot(p, i + 2) == "midi") {
        apres_midi = true;
        fin = i + 3;
      }
      // All the "ce" and "cet" forms refer to today, so they rule out a move to tomorrow.
      if (fin != 0) jour_nomme = true;
    }
    if (fin == 0) continue;
    r.trouve = true;
    prendre(i, fin);
    // The loop's own increment then lands on fin, the first word after the expression.
    i = fin - 1;
  }
  if (heure) r.trouve = true;
  if (!r.trouve) return r;

  // "ce midi" names its hour by itself, so it stands for 12:00 when no other time was given.
  if (!heure && midi_seul) heure = HeureLue{12, 0, 0, {}, false, false};
  if (!heure) {
    r.raison = "À quelle heure ? Par exemple « demain à 9 h » ou « ce soir à 20 h ».";
    return r;
  }
  if (!heure->raison.empty()) {
    r.raison = heure->raison;
    return r;
  }
  int h = heure->h;
  // "ce soir à 8 h" becomes 20, while "ce soir à 20 h" is already at least 12 and stays as it is.
  if ((soir || apres_midi || heure->apres_midi) && h < 12) h += 12;
  if ((matin || heure->matin) && h >= 12 && !(heure->matin && h == 12)) {
    r.raison = std::to_string(h) + " h n'est pas le matin.";
    return r;
  }
  auto [quand, raison] = a_l_heure(maintenant, jours, h, heure->m);
  if (!quand) {
    r.raison = raison;
    return r;
  }
  // The seconds are zero, so at 07:00:30 a request for 7 h is already past; an instant equal to
  // now counts as past too.
  if (*quand <= maintenant) {
    if (jour_nomme || jours > 0) {
      r.raison = deux_chiffres(h) + ":" + deux_chiffres(heure->m) + " est déjà passé aujourd'hui.";
      return r;
    }
    // A bare hour already gone today is tomorrow's.
    std::tie(quand, raison) = a_l_heure(maintenant, 1, h, heure->m);
    if (!quand) {
      r.raison = raison;
      return r;
    }
  }
  r.quand = quand;
  return r;
}

std::string heure_courte(Instant t) {
  const std::tm tm = local(t);
  return deux_chiffres(tm.tm_hour) + ":" + deux_chiffres(tm.tm_min);
}

std::string jour_et_heure(Instant t, Instant maintenant) {
  // Works on calendar dates, not elapsed hours: from 23:50 to 00:10 is twenty minutes but reads
  // "demain".
  const long long ecart = jours_entre(maintenant, t);
  const std::string heure = heure_courte(t);
  if (ecart == 0) return "aujourd'hui à " + heure;
  if (ecart == 1) return "demain à " + heure;
  if (ecart == -1) return "hier à " + heure;
  const std::tm tm = local(t);
  return "le " + deux_chiffres(tm.tm_mday) + "/" + deux_chiffres(tm.tm_mon + 1) + " à " + heure;
}

std::string duree_en_clair(std::chrono::seconds d) {
  const long long s = d.count();
  const long long h = s / 3600;
  const long long m = (s % 3600) / 60;
  const long long sec = s % 60;
  const auto pluriel = [](long long n, const char* mot) {
    // French uses the plural from 2 up, so zero gives "0 seconde".
    return std::to_string(n) + " " + mot + (n > 1 ? "s" : "");
  };
  // Durations in a single unit are spelled out first, so the forms below are left with mixed ones.
  // 5400 gives "1 h 30" and 3661 gives "1 h 1 min 1 s".
  if (h == 0 && m == 0) return pluriel(sec, "seconde");
  if (h == 0 && sec == 0) return pluriel(m, "minute");
  if (m == 0 && sec == 0) return pluriel(h, "heure");
  if (sec == 0) return std::to_string(h) + " h " + deux_chiffres(m);
  std::string t;
  if (h > 0) t += std::to_string(h) + " h ";
  // Minutes are written even when zero if there are hours: 3605 gives "1 h 0 min 5 s".
  if (h > 0 || m > 0) t += std::to_string(m) + " min ";
  return t + std::to_string(sec) + " s";
}

}  // namespace nerio
