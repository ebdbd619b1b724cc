#pragma once
// The built-in knowledge base: short French answers keyed by topic, and the
// lookup that finds one for a free-form message without the network.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace nerio {

struct EntreeConnaissance {
  std::string_view cle;
  std::string_view reponse;
};

// The 158 entries in table order.
const std::array<EntreeConnaissance, 158>& KNOWLEDGE();

// Folds the ten accented letters French users type most (é è ê ë à â ô û î ï)
// to their base letter; every other byte is kept. Used for trigger words and aliases.
std::string plier_accents(std::string_view texte);

// Unicode lower case, trim of Unicode blanks, then plier_accents.
std::string normaliser_texte(std::string_view texte);

// The answer for a message, from the most precise match to the loosest:
// person aliases, event aliases, identity phrases, whole key phrases, then
// the best word score. std::nullopt when nothing matches. No side effects,
// safe from any thread.
std::optional<std::string> chercher_connaissance(std::string_view texte);
// The same lookup, giving the entry (its key with its answer).
std::optional<EntreeConnaissance> chercher_entree(std::string_view texte);

}  // namespace nerio
