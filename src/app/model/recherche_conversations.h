#pragma once
// Searching what was said: every message of every stored conversation,
// accents and case folded once when the history is indexed, so a search is
// one pass of plain substring tests over text already folded.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/history.h"

namespace nerio::historique {

// Lower case without accents ("Élève" -> "eleve"): what the index holds and
// what a query is turned into.
std::string plier(std::string_view texte);

// "05/01/2027 14:27" from an id "%Y%m%d%H%M%S…"; empty for another id.
std::string date_depuis_id(std::string_view id);

struct Trouvee {
  std::size_t conversation = 0;  // its position in the list indexed (newest first)
  std::size_t message = 0;       // the first message that matched
  std::string ligne;             // that message's line around the first word found, as written
};

class IndexConversations {
 public:
  // Folds every message; the list must outlive the index or be indexed again.
  void indexer(const std::vector<Conversation>& conversations);
  // One result per conversation whose message holds every word of `requete`
  // (folded), newest conversation first, at most `max`. Nothing for a query
  // without a word.
  std::vector<Trouvee> chercher(std::string_view requete, std::size_t max = 200) const;

 private:
  // Per conversation, its messages folded and joined by '\n' (never inside
  // a word searched), with where each starts: one long text a searcher
  // that skips ahead reads much faster than many short ones.
  struct Plie {
    std::string texte;
    std::vector<std::size_t> debuts;
  };
  const std::vector<Conversation>* conversations_ = nullptr;
  std::vector<Plie> plies_;
};

// The part of `texte` around byte `position` to show on one line: about
// `largeur` characters, cut on code points, with "…" where it was cut.
std::string ligne_autour(std::string_view texte, std::size_t position, std::size_t largeur = 90);

}  // namespace nerio::historique
