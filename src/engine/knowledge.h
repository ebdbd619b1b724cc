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

// Which pass found an entry: an alias (of a person or an event), an identity
// phrase, a key's whole phrase, or the best score of key words.
enum class PasseConnaissance { Alias, Identite, Phrase, Mots };
struct TrouvailleConnaissance {
  EntreeConnaissance entree;
  PasseConnaissance passe = PasseConnaissance::Mots;
  // The precise lookup's word: false when the entry only shares words with
  // the message, so it should answer only when nothing better can.
  bool sure = true;
};
// chercher_entree with its pass.
std::optional<TrouvailleConnaissance> trouver_connaissance(std::string_view texte);
// The precise lookup (knowledge_precise.cpp): aliases and identity phrases as
// whole words; a key's phrase is sure when it is what the message is about
// ("c'est quoi la lune"), not when it is one word of a longer question
// ("comment dit-on merci en espagnol"); key words count as whole words, and
// words that name no topic (qui, quoi, moi...) never count. Those last two
// passes give entries that are not sure.
std::optional<TrouvailleConnaissance> trouver_connaissance_precise(std::string_view texte);

}  // namespace nerio
