// The knowledge base read precisely: an entry is sure when an alias or an
// identity phrase is there as whole words, or when the message is about a
// key's phrase and nothing else ("c'est quoi le bitcoin ?", "les baleines").
// A key's phrase inside a longer message, or key words shared with it, give
// an entry that is not sure: the model, when there is one, knows better.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/knowledge.h"
#include "engine/knowledge_alias.h"
#include "engine/mots_message.h"

namespace nerio {

namespace {

using Mots = std::vector<std::string>;
using Passe = PasseConnaissance;

Mots mots_de(std::string_view texte) {
  const MotsMessage m(texte);
  Mots out;
  for (std::size_t i = 0; i < m.taille(); ++i) out.push_back(m[i]);
  return out;
}

// "baleines" is "baleine", "chevaux" is not "cheval": one s or x at the end.
bool meme_mot(const std::string& dans_message, const std::string& de_la_table) {
  if (dans_message == de_la_table) return true;
  return dans_message.size() == de_la_table.size() + 1 &&
         dans_message.compare(0, de_la_table.size(), de_la_table) == 0 &&
         (dans_message.back() == 's' || dans_message.back() == 'x');
}

bool suite_en(const Mots& m, std::size_t i, const Mots& p) {
  if (p.empty() || i + p.size() > m.size()) return false;
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (!meme_mot(m[i + k], p[k])) return false;
  }
  return true;
}

bool contient_suite(const Mots& m, const Mots& p) {
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (suite_en(m, i, p)) return true;
  }
  return false;
}

std::optional<std::string_view> reponse_pour(std::string_view cle) {
  for (const auto& e : KNOWLEDGE()) {
    if (e.cle == cle) return e.reponse;
  }
  return std::nullopt;
}

struct Chemin {
  Mots mots;
  EntreeConnaissance entree;
  Passe passe;
};

// Words that ask or link but name no topic: a key that holds them (qui_es_tu,
// aide_moi, comment_tu_marche...) is reached by its phrase, never by them.
constexpr std::string_view MOTS_OUTILS[] = {"qui",   "quoi",    "moi",      "comment", "faire",      "peux",
                                            "veux",  "sais",    "que",      "marche",  "fonctionne", "date",
                                            "mort",  "premier", "premiere", "nombre",  "chute",      "homme",
                                            "monde", "pays",    "cuisine"};

struct IndexPrecis {
  std::vector<Chemin> alias;  // people, then events, then identity phrases
  std::vector<Mots> phrases;  // per key, table order
  std::vector<std::vector<std::pair<std::string, std::size_t>>> mots;  // per key: word, its length
};

const IndexPrecis& index_precis() {
  static const IndexPrecis ix = [] {
    IndexPrecis x;
    const auto ajouter = [&](std::string_view texte, std::string_view cle, Passe passe) {
      if (auto r = reponse_pour(cle)) x.alias.push_back({mots_de(texte), {cle, *r}, passe});
    };
    for (const auto& a : detail::ALIAS_PERSONNES) ajouter(a.alias, a.cle, Passe::Alias);
    for (const auto& a : detail::ALIAS_EVENEMENTS) ajouter(a.alias, a.cle, Passe::Alias);
    for (const auto& g : detail::IDENTITE) {
      for (auto p : g.phrases) {
        if (!p.empty()) ajouter(p, g.cle, Passe::Identite);
      }
    }
    for (const auto& e : KNOWLEDGE()) {
      std::string phrase(e.cle);
      std::replace(phrase.begin(), phrase.end(), '_', ' ');
      x.phrases.push_back(mots_de(phrase));
      std::vector<std::pair<std::string, std::size_t>> comptes;
      for (const auto& w : x.phrases.back()) {
        const bool outil =
            std::find(std::begin(MOTS_OUTILS), std::end(MOTS_OUTILS), w) != std::end(MOTS_OUTILS);
        if (w.size() >= 3 && !outil) comptes.emplace_back(w, w.size());
      }
      x.mots.push_back(std::move(comptes));
    }
    return x;
  }();
  return ix;
}

// What the message is about: without the question around it ("c'est quoi",
// "parle-moi de", "qui était"), the articles, the name and "stp".
Mots sujet(Mots m) {
  static const std::vector<Mots> AVANT = [] {
    std::vector<Mots> v;
    for (std::string_view p : {"nerio",
                               "neria",
                               "bonjour",
                               "salut",
                               "hey",
                               "dis moi tout sur",
                               "dis moi",
                               "parle moi de",
                               "parle moi d",
                               "parle moi du",
                               "parle moi des",
                               "parle moi",
                               "parle de",
                               "c est quoi",
                               "c etait quoi",
                               "c est qui",
                               "qu est ce que c est",
                               "qu est ce que",
                               "qu est ce qu",
                               "explique moi",
                               "explique",
                               "raconte moi",
                               "donne moi",
                               "je veux savoir",
                               "je voudrais savoir",
                               "tu connais",
                               "connais tu",
                               "tu sais",
                               "que sais tu sur",
                               "que sais tu de",
                               "des infos sur",
                               "infos sur",
                               "definition de",
                               "definis",
                               "qui est",
                               "qui etait",
                               "tout sur",
                               "quelque chose sur",
                               "sur",
                               "le",
                               "la",
                               "les",
                               "l",
                               "un",
                               "une",
                               "des",
                               "du",
                               "de",
                               "d"})
      v.push_back(mots_de(p));
    return v;
  }();
  static const std::vector<Mots> APRES = {{"stp"},       {"svp"},   {"s", "il", "te", "plait"},
                                          {"nerio"},     {"neria"}, {"c", "est", "quoi"},
                                          {"exactement"}};
  std::size_t debut = 0;
  std::size_t fin = m.size();
  for (bool encore = true; encore;) {
    encore = false;
    for (const auto& p : AVANT) {
      if (debut + p.size() <= fin && std::equal(p.begin(), p.end(), m.begin() + static_cast<long>(debut))) {
        debut += p.size();
        encore = true;
        break;
      }
    }
  }
  for (bool encore = true; encore;) {
    encore = false;
    for (const auto& p : APRES) {
      if (fin >= debut + p.size() &&
          std::equal(p.begin(), p.end(), m.begin() + static_cast<long>(fin - p.size()))) {
        fin -= p.size();
        encore = true;
        break;
      }
    }
  }
  return Mots(m.begin() + static_cast<long>(debut), m.begin() + static_cast<long>(fin));
}

}  // namespace

std::optional<TrouvailleConnaissance> trouver_connaissance_precise(std::string_view texte) {
  const IndexPrecis& ix = index_precis();
  const Mots m = mots_de(texte);
  for (const auto& c : ix.alias) {
    if (contient_suite(m, c.mots)) return TrouvailleConnaissance{c.entree, c.passe, true};
  }
  const auto& table = KNOWLEDGE();
  const Mots s = sujet(m);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (s.size() == ix.phrases[i].size() && suite_en(s, 0, ix.phrases[i]))
      return TrouvailleConnaissance{table[i], Passe::Phrase, true};
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (contient_suite(m, ix.phrases[i])) return TrouvailleConnaissance{table[i], Passe::Phrase, false};
  }
  std::size_t meilleur = table.size();
  std::size_t meilleur_score = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::size_t score = 0;
    for (const auto& compte : ix.mots[i]) {
      const std::string& mot = compte.first;
      if (std::any_of(m.begin(), m.end(), [&](const std::string& w) { return meme_mot(w, mot); }))
        score += compte.second;
    }
    if (score == 0) continue;
    if (score > meilleur_score || (score == meilleur_score && table[i].cle > table[meilleur].cle)) {
      meilleur = i;
      meilleur_score = score;
    }
  }
  if (meilleur == table.size()) return std::nullopt;
  return TrouvailleConnaissance{table[meilleur], Passe::Mots, false};
}

}  // namespace nerio
