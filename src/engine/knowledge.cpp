#include "engine/knowledge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "engine/knowledge_alias.h"

namespace nerio {

namespace {

using detail::Alias;
using detail::ALIAS_EVENEMENTS;
using detail::ALIAS_PERSONNES;
using detail::IDENTITE;

// Every fixed pattern of the lookup (folded aliases, identity phrases, each
// key's phrase with a blank on each side, each key word of 3+ characters) in
// one Aho-Corasick automaton, so that a message is read once, whatever its
// length, instead of being searched once per pattern.
class Automate {
 public:
  // Returns the id of the pattern, adding it on first sight.
  std::uint16_t ajouter(std::string_view motif) {
    for (std::size_t k = 0; k < motifs_.size(); ++k) {
      if (motifs_[k] == motif) return static_cast<std::uint16_t>(k);
    }
    motifs_.emplace_back(motif);
    return static_cast<std::uint16_t>(motifs_.size() - 1);
  }

  void compiler() {
    // Bytes that occur in no pattern all share class 0, which keeps the
    // transition table small.
    classe_.fill(0);
    nb_classes_ = 1;
    for (const auto& m : motifs_) {
      for (unsigned char b : m) {
        if (classe_[b] == 0) classe_[b] = static_cast<std::uint8_t>(nb_classes_++);
      }
    }
    // Trie.
    std::vector<std::vector<std::uint32_t>> fils(1, std::vector<std::uint32_t>(nb_classes_, 0));
    std::vector<std::int32_t> sortie(1, -1);
    for (std::size_t k = 0; k < motifs_.size(); ++k) {
      std::uint32_t n = 0;
      for (unsigned char b : motifs_[k]) {
        const std::uint8_t cl = classe_[b];
        if (fils[n][cl] == 0) {
          fils[n][cl] = static_cast<std::uint32_t>(fils.size());
          fils.emplace_back(nb_classes_, 0);
          sortie.push_back(-1);
        }
        n = fils[n][cl];
      }
      sortie[n] = static_cast<std::int32_t>(k);
    }
    // Failure links, breadth first, turned into a complete transition table.
    const std::size_t nb = fils.size();
    std::vector<std::uint32_t> echec(nb, 0);
    lien_sortie_.assign(nb, 0);
    transitions_.assign(nb * nb_classes_, 0);
    std::vector<std::uint32_t> file;
    file.reserve(nb);
    for (std::size_t cl = 0; cl < nb_classes_; ++cl) {
      const std::uint32_t f = fils[0][cl];
      transitions_[cl] = f;
      if (f != 0) file.push_back(f);
    }
    for (std::size_t tete = 0; tete < file.size(); ++tete) {
      const std::uint32_t n = file[tete];
      const std::uint32_t e = echec[n];
      lien_sortie_[n] = sortie[e] >= 0 ? e : lien_sortie_[e];
      for (std::size_t cl = 0; cl < nb_classes_; ++cl) {
        const std::uint32_t f = fils[n][cl];
        if (f != 0) {
          echec[f] = transitions_[e * nb_classes_ + cl];
          transitions_[n * nb_classes_ + cl] = f;
          file.push_back(f);
        } else {
          transitions_[n * nb_classes_ + cl] = transitions_[e * nb_classes_ + cl];
        }
      }
    }
    sortie_ = std::move(sortie);
  }

  // present[k] becomes 1 for every pattern k found anywhere in the text.
  void chercher(std::string_view texte, std::vector<std::uint8_t>& present) const {
    present.assign(motifs_.size(), 0);
    std::uint32_t n = 0;
    for (unsigned char b : texte) {
      n = transitions_[n * nb_classes_ + classe_[b]];
      for (std::uint32_t m = sortie_[n] >= 0 ? n : lien_sortie_[n]; m != 0; m = lien_sortie_[m]) {
        present[static_cast<std::size_t>(sortie_[m])] = 1;
      }
    }
  }

 private:
  std::vector<std::string> motifs_;
  std::array<std::uint8_t, 256> classe_{};
  std::size_t nb_classes_ = 1;
  std::vector<std::uint32_t> transitions_;
  std::vector<std::int32_t> sortie_;        // pattern ending at a node, or -1
  std::vector<std::uint32_t> lien_sortie_;  // nearest shorter match, 0 for none
};

// Everything derived from the constant tables, built once on first use.
struct Index {
  struct Regle {
    std::uint16_t motif;
    EntreeConnaissance entree;
  };
  struct Mot {
    std::uint16_t motif;
    std::size_t longueur;  // in code points
  };
  Automate automate;
  std::vector<Regle> personnes;
  std::vector<Regle> evenements;
  std::vector<Regle> identite;         // group by group, in order
  std::vector<std::uint16_t> phrases;  // " phrase " per key, table order
  std::vector<std::vector<Mot>> mots;  // per key; a repeated word is listed twice
};

std::optional<std::string_view> reponse_pour(std::string_view cle) {
  for (const auto& e : KNOWLEDGE()) {
    if (e.cle == cle) return e.reponse;
  }
  return std::nullopt;
}

template <std::size_t N>
std::vector<Index::Regle> regles_alias(Automate& a, const std::array<Alias, N>& table) {
  std::vector<Index::Regle> out;
  for (const auto& al : table) {
    // A row whose key has no answer can never win; dropping it here is the
    // same as skipping it at lookup time.
    if (auto r = reponse_pour(al.cle)) out.push_back({a.ajouter(plier_accents(al.alias)), {al.cle, *r}});
  }
  return out;
}

Index construire_index() {
  Index ix;
  ix.personnes = regles_alias(ix.automate, ALIAS_PERSONNES);
  ix.evenements = regles_alias(ix.automate, ALIAS_EVENEMENTS);
  for (const auto& g : IDENTITE) {
    const auto r = reponse_pour(g.cle);
    if (!r) continue;
    for (auto p : g.phrases) {
      if (!p.empty()) ix.identite.push_back({ix.automate.ajouter(plier_accents(p)), {g.cle, *r}});
    }
  }
  const auto& table = KNOWLEDGE();
  ix.mots.resize(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string_view cle = table[i].cle;
    std::string bordee = " ";
    for (char ch : cle) bordee.push_back(ch == '_' ? ' ' : ch);
    bordee.push_back(' ');
    ix.phrases.push_back(ix.automate.ajouter(bordee));

    std::size_t debut = 0;
    while (debut <= cle.size()) {
      std::size_t fin = cle.find('_', debut);
      if (fin == std::string_view::npos) fin = cle.size();
      const std::string_view mot = cle.substr(debut, fin - debut);
      const std::size_t n = text::longueur(mot);
      if (n >= 3) ix.mots[i].push_back({ix.automate.ajouter(mot), n});
      debut = fin + 1;
    }
  }
  ix.automate.compiler();
  return ix;
}

const Index& index() {
  static const Index ix = construire_index();
  return ix;
}

const Index::Regle* premiere_presente(const std::vector<Index::Regle>& regles,
                                      const std::vector<std::uint8_t>& present) {
  for (const auto& r : regles) {
    if (present[r.motif]) return &r;
  }
  return nullptr;
}

}  // namespace

std::string plier_accents(std::string_view texte) {
  std::string out;
  out.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    // All ten letters are two-byte sequences C3 xx. C3 never continues another
    // sequence, so a byte match is a letter match even inside invalid UTF-8.
    if (static_cast<unsigned char>(texte[i]) == 0xC3 && i + 1 < texte.size()) {
      char base = 0;
      switch (static_cast<unsigned char>(texte[i + 1])) {
        case 0xA9:  // é
        case 0xA8:  // è
        case 0xAA:  // ê
        case 0xAB:  // ë
          base = 'e';
          break;
        case 0xA0:  // à
        case 0xA2:  // â
          base = 'a';
          break;
        case 0xB4:  // ô
          base = 'o';
          break;
        case 0xBB:  // û
          base = 'u';
          break;
        case 0xAE:  // î
        case 0xAF:  // ï
          base = 'i';
          break;
        default:
          break;
      }
      if (base != 0) {
        out.push_back(base);
        ++i;
        continue;
      }
    }
    out.push_back(texte[i]);
  }
  return out;
}

std::string normaliser_texte(std::string_view texte) {
  // Lower case first, so that É becomes é and then folds to e.
  return plier_accents(text::sans_blancs(text::minuscules(texte)));
}

std::optional<std::string> chercher_connaissance(std::string_view texte) {
  const auto e = chercher_entree(texte);
  if (!e) return std::nullopt;
  return std::string(e->reponse);
}

std::optional<EntreeConnaissance> chercher_entree(std::string_view texte) {
  const auto t = trouver_connaissance(texte);
  if (!t) return std::nullopt;
  return t->entree;
}

std::optional<TrouvailleConnaissance> trouver_connaissance(std::string_view texte) {
  const Index& ix = index();
  const std::string c = normaliser_texte(texte);

  // One blank on each side lets " phrase " match at the very start or end, and
  // a phrase equal to the whole message; no other pattern begins or ends with
  // a blank, so the padding changes nothing for them.
  std::string bordee;
  bordee.reserve(c.size() + 2);
  bordee.push_back(' ');
  bordee.append(c);
  bordee.push_back(' ');
  std::vector<std::uint8_t> present;
  ix.automate.chercher(bordee, present);

  using Passe = PasseConnaissance;
  for (const auto& [regles, passe] :
       {std::pair{&ix.personnes, Passe::Alias}, std::pair{&ix.evenements, Passe::Alias},
        std::pair{&ix.identite, Passe::Identite}}) {
    if (const auto* r = premiere_presente(*regles, present)) return TrouvailleConnaissance{r->entree, passe};
  }

  const auto& table = KNOWLEDGE();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (present[ix.phrases[i]]) return TrouvailleConnaissance{table[i], Passe::Phrase};
  }

  std::size_t meilleur = table.size();
  std::size_t meilleur_score = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::size_t score = 0;
    for (const auto& m : ix.mots[i]) {
      if (present[m.motif]) score += m.longueur;
    }
    if (score == 0) continue;
    // Equal scores go to the key that sorts last (string_view compares bytes,
    // which orders UTF-8 by code point).
    if (score > meilleur_score || (score == meilleur_score && table[i].cle > table[meilleur].cle)) {
      meilleur = i;
      meilleur_score = score;
    }
  }
  if (meilleur == table.size()) return std::nullopt;
  return TrouvailleConnaissance{table[meilleur], Passe::Mots};
}

}  // namespace nerio
