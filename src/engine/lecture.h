#pragma once
// What a message asks of the rule chain, read in one of two ways: the plain
// reading (trigger words anywhere in the folded message) or the precise one
// (whole words, and actions only when they are asked for). The reply engine
// acts on what either reading found.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace nerio {

struct Intention {
  int regle = 0;            // 1 to 23
  std::string declencheur;  // the trigger that decided, as the rule holds it
  // What the rule acts on: rule 2 "tout" or a service, rule 3 a keyword of
  // SITES, rule 8 the note to write, rule 16 the term to search (may be empty).
  std::string cible;
  // Rule 8: read the notes back instead of writing one; rule 16: list the
  // restaurants instead of giving the hint.
  bool lister = false;
};

// The services rule 2 closes by name, in the order it looks for them.
inline constexpr std::array<std::string_view, 6> SERVICES_FERMES{"youtube", "netflix", "spotify",
                                                                 "discord", "twitter", "amazon"};
// Rule 16's words, each with the term given to the restaurant store.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> TERMES_RESTAURANTS{{
    {"kebab", "kebab"},
    {"pizza", "pizza"},
    {"sushi", "sushi"},
    {"boulangerie", "boulangerie"},
    {"cafe", "café"},
    {"burger", "burger"},
}};

// `texte` is the screened message, `c` its normalised form. A restore
// confirmation counts only while `restauration_en_attente`.
std::optional<Intention> lire_litteral(std::string_view texte, const std::string& c,
                                       bool restauration_en_attente);
std::optional<Intention> lire_precis(std::string_view texte, bool restauration_en_attente);

// Rule 21's test, the same in both readings: a confirmation word, whole, and
// no word of refusal ("non, je ne confirme pas" holds "confirme" too).
std::optional<std::string_view> confirmation(const std::string& c);

}  // namespace nerio
