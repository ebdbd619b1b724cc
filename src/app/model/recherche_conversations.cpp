#include "app/model/recherche_conversations.h"

#include <algorithm>

#include "core/text.h"

namespace nerio::historique {

namespace {

// The byte of `mot` least common in French text: the search jumps from one
// of them to the next (memchr), instead of stopping at every "e".
std::size_t ancre_rare(const std::string& mot) {
  static constexpr std::string_view COURANTES = "esaitnrulodcpmvqfbghjxyzwk";  // most common first
  std::size_t meilleure = 0;
  std::size_t rang = 0;
  for (std::size_t i = 0; i < mot.size(); ++i) {
    const std::size_t r = COURANTES.find(mot[i]);
    const std::size_t rang_i =
        r == std::string_view::npos ? COURANTES.size() : r;  // digits, other bytes: rare
    if (i == 0 || rang_i > rang) {
      rang = rang_i;
      meilleure = i;
    }
  }
  return meilleure;
}

// The first place at or after `depuis` where `mot` stands, found through its
// byte at `ancre`.
std::size_t chercher_mot(std::string_view texte, const std::string& mot, std::size_t ancre,
                         std::size_t depuis) {
  const char c = mot[ancre];
  std::size_t i = depuis + ancre;
  while (i < texte.size()) {
    i = texte.find(c, i);
    if (i == std::string_view::npos) return i;
    const std::size_t debut = i - ancre;
    if (texte.compare(debut, mot.size(), mot) == 0) return debut;
    ++i;
  }
  return std::string_view::npos;
}

// Where the first code point at or after `octet` starts.
std::size_t debut_point(std::string_view s, std::size_t octet) {
  while (octet < s.size() && (static_cast<unsigned char>(s[octet]) & 0xC0) == 0x80) ++octet;
  return octet;
}

}  // namespace

std::string plier(std::string_view texte) {
  return text::minuscules(text::sans_accents(texte));
}

std::string date_depuis_id(std::string_view id) {
  if (id.size() < 12 ||
      !std::all_of(id.begin(), id.begin() + 12, [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  return std::string(id.substr(6, 2)) + "/" + std::string(id.substr(4, 2)) + "/" +
         std::string(id.substr(0, 4)) + " " + std::string(id.substr(8, 2)) + ":" +
         std::string(id.substr(10, 2));
}

void IndexConversations::indexer(const std::vector<Conversation>& conversations) {
  conversations_ = &conversations;
  plies_.clear();
  plies_.reserve(conversations.size());
  for (const auto& c : conversations) {
    Plie p;
    p.debuts.reserve(c.messages.size());
    for (const auto& m : c.messages) {
      p.debuts.push_back(p.texte.size());
      p.texte += plier(m.texte);
      p.texte += '\n';
    }
    plies_.push_back(std::move(p));
  }
}

std::vector<Trouvee> IndexConversations::chercher(std::string_view requete, std::size_t max) const {
  std::vector<Trouvee> out;
  const std::vector<std::string> cherches = text::mots(plier(requete));
  if (cherches.empty() || conversations_ == nullptr) return out;
  const std::string& premier_mot = cherches.front();
  const std::size_t ancre = ancre_rare(premier_mot);
  for (std::size_t c = 0; c < plies_.size() && out.size() < max; ++c) {
    const Plie& p = plies_[c];
    const std::string_view tout(p.texte);
    std::size_t depuis = 0;
    while (true) {
      const std::size_t trouve = chercher_mot(tout, premier_mot, ancre, depuis);
      if (trouve == std::string_view::npos) break;
      const std::size_t position = trouve;
      const std::size_t m =
          static_cast<std::size_t>(std::upper_bound(p.debuts.begin(), p.debuts.end(), position) -
                                   p.debuts.begin()) -
          1;
      const std::size_t fin = m + 1 < p.debuts.size() ? p.debuts[m + 1] - 1 : p.texte.size() - 1;
      const std::string_view message(p.texte.data() + p.debuts[m], fin - p.debuts[m]);
      const bool tous = std::all_of(cherches.begin() + 1, cherches.end(), [&](const std::string& w) {
        return message.find(w) != std::string_view::npos;
      });
      if (!tous) {
        depuis = fin + 1;  // the next message
        continue;
      }
      // An index older than the list (it changed since) gives nothing rather
      // than another conversation's line.
      if (c >= conversations_->size() || m >= (*conversations_)[c].messages.size()) return out;
      // Folding keeps the letters in order but may change byte lengths: the
      // line is placed by the share of the text before the word.
      const std::string& original = (*conversations_)[c].messages[m].texte;
      const std::size_t dans = position - p.debuts[m];
      const std::size_t place =
          message.empty()
              ? 0
              : static_cast<std::size_t>(static_cast<double>(dans) / message.size() * original.size());
      out.push_back({c, m, ligne_autour(original, place)});
      break;
    }
  }
  return out;
}

std::string ligne_autour(std::string_view texte, std::size_t position, std::size_t largeur) {
  // One line: what stood on several shows on one.
  std::string plat(texte);
  std::replace(plat.begin(), plat.end(), '\n', ' ');
  std::replace(plat.begin(), plat.end(), '\r', ' ');
  if (text::longueur(plat) <= largeur) return plat;
  // About a third of the line before the word, the rest after it.
  const std::size_t avant_octets = std::min(position, largeur);  // bytes, at least as many as code points
  std::size_t debut = debut_point(plat, position > avant_octets / 3 ? position - avant_octets / 3 : 0);
  if (debut >= plat.size()) debut = 0;
  std::string morceau = text::couper(std::string_view(plat).substr(debut), largeur);
  const bool coupe_fin = debut + morceau.size() < plat.size();
  return (debut > 0 ? "…" : "") + morceau + (coupe_fin ? "…" : "");
}

}  // namespace nerio::historique
